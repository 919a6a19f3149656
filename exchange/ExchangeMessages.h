#pragma once

// The message boxes the import and export commands show.

#include <string>

#include "platform/platform.h"
#include "scene/Status.h"

namespace zq {

extern const char* const kImageHandleErrorText;  // the export image cannot be created

// "Error" box with an exclamation icon and an OK button.
void ShowExchangeError(Platform& platform, const std::string& text);

// A file that could not be written: which file (the failure's), and why.
void ReportWriteFailure(Platform& platform, const Status& failure);

// A file that could not be read: `heading` ("Error Loading Picture File."),
// then the failure's file, then why, each on its own line.
std::string ReadFailureText(const std::string& heading, const Status& failure);

}  // namespace zq
