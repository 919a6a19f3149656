#include "workflow/HeightImport.h"

#include <charconv>
#include <cmath>
#include <functional>

#include "exchange/ExchangeMessages.h"
#include "exchange/FileFormats.h"
#include "exchange/HeightPlace.h"
#include "generators/TerrainSettings.h"
#include "scene/World.h"

namespace zq {
namespace {

// Succeeds only when the whole text is a finite number: "12m" and "1,5" stop early and are
// refused, as is "inf", which from_chars accepts. `out` may already be written on failure, so
// callers pass a temporary.
bool Number(const std::string& text, double& out) {
    std::string_view s(text);
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    if (s.empty()) return false;
    // from_chars does not take a leading plus sign.
    if (s.front() == '+') s.remove_prefix(1);
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
}

// "150", "0.125": a number as the dialog's fields show it.
std::string Text(double v) {
    char text[32];
    const auto r = std::to_chars(text, text + sizeof text, v);
    return std::string(text, r.ptr);
}

bool Points(const std::string& text, int32_t& out) {
    double v = 0;
    // The range test comes before the cast, which keeps the conversion defined. "64.0" and "1e2"
    // pass as whole numbers, "64.5" does not.
    if (!Number(text, v) || v != std::floor(v) || v < 2 || v > kMaxPointsPerSide) return false;
    out = static_cast<int32_t>(v);
    return true;
}

// The file's name alone, for a progress box.
std::string NameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// `work` off the window's thread with a progress box; the source's reading
// stops when the user cancels. False when cancelled.
template <class Work>
bool ReadWithProgress(Platform& platform, const std::string& label, HeightSource* source, Work work) {
    return platform.RunLongWork(label, [&](const std::function<bool(double)>& keepGoing) {
        if (source) source->KeepReading = [&keepGoing] { return keepGoing(-1.0); };
        work();
        if (source) source->KeepReading = nullptr;
    });
}

}  // namespace

Result<SourceSurvey> SurveyWithProgress(HeightSource& source, const std::string& path, Platform& platform) {
    Result<SourceSurvey> survey = Status::FileFailure("the reading was cancelled");
    ReadWithProgress(platform, "Reading the heights of " + NameOf(path) + "...", &source,
                     [&] { survey = SurveyHeightSource(source); });
    return survey;
}

Result<SourceSurvey> SurveyWithProgress(HeightSource& source, const std::string& path, Platform& platform,
                                        int32_t overviewSide, SourceOverview& overview) {
    Result<SourceSurvey> survey = Status::FileFailure("the reading was cancelled");
    ReadWithProgress(platform, "Reading the heights of " + NameOf(path) + "...", &source,
                     [&] { survey = SurveyWithOverview(source, overviewSide, overview); });
    return survey;
}

bool AskHeightDataSource(Platform& platform, std::unique_ptr<HeightSource>& source, std::string& path) {
    FileDialogOptions o;
    o.title = kHeightDataTitle;
    o.filter = HeightDataFilter();
    o.fileMustExist = true;
    path = platform.ShowOpenDialog(o);
    if (path.empty()) return false;
    SourceRequest request;
    request.Pictures = &platform;
    // A large file is read while a progress box shows; a cancelled reading
    // opens nothing and says nothing more.
    Result<std::unique_ptr<HeightSource>> opened = Status::FileFailure("the reading was cancelled");
    if (!ReadWithProgress(platform, "Reading " + NameOf(path) + "...", nullptr,
                          [&] { opened = OpenHeightSource(path, request); }))
        return false;
    if (opened) {
        source = std::move(opened).Value();
        return true;
    }
    ShowExchangeError(platform, ReadFailureText(kHeightDataError, Status(opened.Error()).About(path)));
    return false;
}

HeightDialogInput InitialHeightDialog(const HeightSource& source, const SourceSurvey& survey) {
    HeightDialogInput in;
    in.Mode = source.HasUnits ? HeightsMode::Metres : source.HasRange ? HeightsMode::Range : HeightsMode::Fit;
    if (survey.Any)
        if (const Result<HeightMapping> m = PlanHeightMapping(source, {}, survey.Lowest, survey.Highest)) {
            in.Mode = m->Heights.Mode;
            in.Absolute = m->Heights.Absolute;
            if (in.Mode == HeightsMode::Fit) {
                in.Min = Text(m->Heights.Min);
                in.Max = Text(m->Heights.Max);
            }
        }
    DialogPoints(source, PlanHeightWindow(source, {}).Extent, in);
    return in;
}

void DialogPoints(const HeightSource& source, ExtentMode extent, HeightDialogInput& input) {
    HeightImportOptions o;
    o.Extent = extent;
    const HeightWindow w = PlanHeightWindow(source, o);
    input.Extent = w.Extent;
    input.PointsX = std::to_string(w.PointsX);
    input.PointsZ = std::to_string(w.PointsZ);
    // What the command line would take: the mean for a source twice as fine.
    const double stepX = w.PointsX > 1 ? w.SpanX / (w.PointsX - 1) : 1.0;
    const double stepZ = w.PointsZ > 1 ? w.SpanY / (w.PointsZ - 1) : 1.0;
    input.Average = !input.Nearest && stepX >= 2.0 && stepZ >= 2.0;
}

std::string DialogMapping(const HeightSource& source, const SourceSurvey& survey, const HeightDialogInput& input) {
    const Result<HeightImportOptions> o = HeightOptionsFromDialog(input);
    if (!o || !survey.Any) return "";
    const Result<HeightMapping> m = PlanHeightMapping(source, o->Heights, survey.Lowest, survey.Highest);
    return m ? DescribeMapping(source, *m) : "";
}

Result<HeightImportOptions> HeightOptionsFromDialog(const HeightDialogInput& input) {
    HeightImportOptions o;
    o.Heights.Mode = input.Mode;
    o.Heights.Absolute = input.Mode == HeightsMode::Metres && input.Absolute;
    o.Extent = input.Extent;
    if (input.Mode == HeightsMode::Metres) {
        if (!Number(input.Base, o.Heights.Base))
            return Status::UsageMistake("The base height must be a number of metres.");
    } else if (!Number(input.Min, o.Heights.Min) || !Number(input.Max, o.Heights.Max)) {
        return Status::UsageMistake("The lowest and highest heights must be numbers of metres.");
    }
    if (!Points(input.PointsX, o.PointsX) || !Points(input.PointsZ, o.PointsZ))
        return Status::UsageMistake("The terrain's points must be whole numbers from 2 to 512.");
    o.Resample = input.Nearest ? Resampling::Nearest : input.Average ? Resampling::Average : Resampling::Bilinear;
    if (input.Mode == HeightsMode::Metres && (!Number(input.VScale, o.Heights.VScale) || !(o.Heights.VScale > 0.0)))
        return Status::UsageMistake("The vertical scale must be a number above 0.");
    return o;
}

bool ImportHeightDataIntoTerrain(const DocumentDoor& door, HeightSource& source, const HeightImportOptions& options,
                                 const std::string& path, Platform& platform) {
    HeightImportReport report;
    // The source is read into a copy of the terrain off the window's thread;
    // only a whole import replaces the terrain, and a cancelled one changes
    // nothing and says nothing.
    Terrain grid = door.terrain;
    Status imported = Status::FileFailure("the reading was cancelled");
    if (!ReadWithProgress(platform, "Importing " + NameOf(path) + "...", &source,
                          [&] { imported = ImportHeightData(source, options, grid, report); }))
        return false;
    const bool done = imported && ReplaceTerrain(
                                      door,
                                      [&](Terrain& terrain) {
                                          terrain = std::move(grid);
                                          ApplyDefaultTextures(terrain);
                                          return true;
                                      },
                                      ReplaceKind::Edit, "Import Height Data");
    if (!done) {
        ShowExchangeError(platform, ReadFailureText(kHeightDataError, imported.About(path)));
        return false;
    }
    std::string text;
    for (const std::string& line : report.Lines()) text += (text.empty() ? "" : "\n") + line + ".";
    if (!text.empty()) platform.ShowMessage(text, kHeightDataTitle, MessageIcon::Information, MessageButtons::Ok);
    return true;
}

}  // namespace zq
