#pragma once

// File > Import > "From Height Data...": asking for the source, the dialog's
// choices read into options, and the import through the document door with
// its report. No Qt here.

#include <memory>
#include <string>

#include "document/DocumentChanges.h"
#include "exchange/HeightData.h"
#include "platform/platform.h"

namespace zq {

inline constexpr const char* kHeightDataTitle = "Import Height Data...";
inline constexpr const char* kHeightDataError = "Error Loading Height Data.";

// Asks for the file (the caller has confirmed the overwrite) and opens it;
// an error box names the file and why when it cannot be read. False when
// cancelled or refused.
bool AskHeightDataSource(Platform& platform, std::unique_ptr<HeightSource>& source, std::string& path);

// The source's survey (SurveyHeightSource) with a progress box while it
// reads; a failure when it cannot be read or the user cancelled.
Result<SourceSurvey> SurveyWithProgress(HeightSource& source, const std::string& path, Platform& platform);
// The same with the overview the dialog draws, gathered in the same reading.
struct SourceOverview;
Result<SourceSurvey> SurveyWithProgress(HeightSource& source, const std::string& path, Platform& platform,
                                        int32_t overviewSide, SourceOverview& overview);

// The dialog's texts as typed, and its choices.
struct HeightDialogInput {
    HeightsMode Mode = HeightsMode::Range;
    std::string Min = "-10", Max = "150", Base = "0";
    bool Absolute = false;  // metres as they were written, not shifted to the base
    ExtentMode Extent = ExtentMode::Square;
    std::string PointsX, PointsZ;
    bool Nearest = false;
    bool Average = false;      // the area mean (the start for a source twice as fine as the terrain)
    std::string VScale = "1";  // metres: the heights above the base times this
};

// The dialog's starting values for a source as surveyed: the rule and the
// part of it the command line takes by default, the points it would become.
HeightDialogInput InitialHeightDialog(const HeightSource& source, const SourceSurvey& survey);

// The points the source becomes by default with `extent` (the dialog's
// fields follow its extent choice).
void DialogPoints(const HeightSource& source, ExtentMode extent, HeightDialogInput& input);

// What OK would do with the heights, for the dialog's line under its
// choices ("heights scaled by 0.125 to fit 0–150 m"); empty when the texts
// are not numbers yet.
std::string DialogMapping(const HeightSource& source, const SourceSurvey& survey, const HeightDialogInput& input);

// The texts read as options ('.' for decimals whatever the locale); a Usage
// failure, a sentence for the user, when one is not a number or out of range.
Result<HeightImportOptions> HeightOptionsFromDialog(const HeightDialogInput& input);

// OK: the source becomes the terrain through the door (one replacement,
// the default textures for names left empty); what was resampled, clamped or
// missing is shown in an information box. False, with the error box and the
// terrain untouched, when the import fails.
bool ImportHeightDataIntoTerrain(const DocumentDoor& door, HeightSource& source, const HeightImportOptions& options,
                                 const std::string& path, Platform& platform);

}  // namespace zq
