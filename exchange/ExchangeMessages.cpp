/*
 * Words the failure messages of imports and exports in one place, either shown in a box or
 * returned as text for the caller to show.
 */
#include "exchange/ExchangeMessages.h"

namespace zq {

const char* const kImageHandleErrorText = "Error - Could not create Image Handle.";

void ShowExchangeError(Platform& platform, const std::string& text) {
    platform.ShowMessage(text, "Error", MessageIcon::Exclamation, MessageButtons::Ok);
}

// With no reason given the sentence just ends in a full stop; otherwise the reason follows a
// colon.
void ReportWriteFailure(Platform& platform, const std::string& path, const std::string& why) {
    ShowExchangeError(platform, "Error Writing File.\nThe file " + path + " could not be written" +
                                    (why.empty() ? std::string(".") : ": " + why + "."));
}

std::string ReadFailureText(const std::string& heading, const std::string& path, const std::string& why) {
    return heading + "\n" + path + "\n" + why;
}

}  // namespace zq
