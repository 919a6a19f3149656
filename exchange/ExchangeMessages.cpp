#include "exchange/ExchangeMessages.h"

namespace zq {

const char* const kImageHandleErrorText = "Error - Could not create Image Handle.";

void ShowExchangeError(Platform& platform, const std::string& text) {
    platform.ShowMessage(text, "Error", MessageIcon::Exclamation, MessageButtons::Ok);
}

void ReportWriteFailure(Platform& platform, const Status& failure) {
    const std::string& reason = failure.Message();
    ShowExchangeError(platform, "Error Writing File.\nThe file " + failure.Path() + " could not be written" +
                                    (reason.empty() ? std::string(".") : ": " + reason + "."));
}

std::string ReadFailureText(const std::string& heading, const Status& failure) {
    return heading + "\n" + failure.Path() + "\n" + failure.Message();
}

}  // namespace zq
