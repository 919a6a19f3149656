#include "exchange/ExchangeMessages.h"

namespace zq {

const char* const kPictureErrorText =
    "Error Loading Picture File.\nThe file does not appear to be a valid Picture file.";
const char* const kImageHandleErrorText = "Error - Could not create Image Handle.";

void ShowExchangeError(Platform& platform, const std::string& text) {
    platform.ShowMessage(text, "Error", MessageIcon::Exclamation, MessageButtons::Ok);
}

void ReportWriteFailure(Platform& platform, const std::string& path, const std::string& why) {
    ShowExchangeError(platform, "Error Writing File.\nThe file " + path + " could not be written" +
                                    (why.empty() ? std::string(".") : ": " + why + "."));
}

}  // namespace zq
