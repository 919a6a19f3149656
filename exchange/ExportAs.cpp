#include "exchange/ExportAs.h"

#include "exchange/ExchangeMessages.h"
#include "exchange/HeightExport.h"
#include "scene/FileSystem.h"

namespace zq {

const FileFormat* ExportFormatFor(const std::string& path, const std::vector<std::string>& extensions,
                                  const std::string& filter, int chosen) {
    for (const std::string& e : extensions)
        if (HasExtension(path, e)) return FormatOfPath(path);
    const std::string ext = ChosenFilterExtension(filter, chosen);
    return ext.empty() ? nullptr : FormatOfPath(ext);
}

bool ExportTerrainAs(const Terrain& terrain, const DocumentState& doc, Platform& platform, const std::string& title,
                     const std::vector<std::string>& extensions, const TerrainWriteOptions& options,
                     std::string* writtenTo) {
    if (!doc.TerrainPresent) return false;
    FileDialogOptions o;
    o.title = title;
    o.filter = DialogFilter(extensions);
    o.defaultExtension = extensions.empty() ? "" : extensions.front().substr(1);
    o.promptOverwrite = true;
    int chosen = 0;
    const std::string answer = platform.ShowSaveDialogWithFilter(o, chosen);
    if (answer.empty()) return false;
    const std::string path = PathForChosenFilter(answer, o.filter, chosen);
    const FileFormat* format = ExportFormatFor(path, extensions, o.filter, chosen);
    if (!format || !format->Write) {
        ReportWriteFailure(platform, Status::FileFailure("this export does not write that kind of file", path));
        return false;
    }
    Terrain finite = terrain;
    const int64_t nonFinite = ZeroNonFiniteHeights(finite);
    if (Status written = format->Write(path, finite, options); !written) {
        ReportWriteFailure(platform, written.About(path));
        return false;
    }
    if (nonFinite > 0)
        platform.ShowMessage(path + ":\n" + NonFiniteWarning(nonFinite) + ".", "Export", MessageIcon::Exclamation,
                             MessageButtons::Ok);
    if (writtenTo) *writtenTo = path;
    return true;
}

}  // namespace zq
