// The height data import dialog offscreen, driven by its control names.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <algorithm>
#include <cmath>

#include "CountingObserver.h"
#include "FakePlatform.h"
#include "Fixture.h"
#include "RunProcess.h"
#include "exchange/GdalSource.h"
#include "ui/frmImportHeights.h"

namespace zq {
namespace {

struct Editorish {
    Terrain terrain;
    TerrainMesh mesh;
    DocumentState doc;
    UndoHistory history;
    fixture::CountingObserver observer;
    fixture::FakePlatform platform;
    int closes = 0;

    ImportTarget Target() {
        return ImportTarget{{terrain, mesh, doc, history, &observer}, [this] { ++closes; }};
    }
};

// A 16-bit grid without units: value x + 100 y.
std::unique_ptr<HeightSource> Levels(int32_t w, int32_t h) {
    auto s = std::make_unique<GridSource>();
    s->Width = w;
    s->Height = h;
    s->Kind = "16-bit grey PNG";
    s->HasRange = true;
    s->RangeMax = 65535;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) s->Values.push_back(static_cast<float>(x + 100 * y));
    return s;
}

// A raster in metres (1000 m and up) with one point of no data.
std::unique_ptr<HeightSource> Metres(int32_t w, int32_t h) {
    auto s = std::make_unique<GridSource>();
    s->Width = w;
    s->Height = h;
    s->Kind = "GeoTIFF (Float32)";
    s->HasUnits = true;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) s->Values.push_back(1000.0f + 0.05f * x + 0.1f * y);
    s->Valid.assign(s->Values.size(), 1);
    s->Valid[s->Valid.size() - 1] = 0;
    return s;
}

template <class T>
T* Control(QDialog& f, const char* name) {
    T* c = f.findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
}

TEST(frmImportHeights, AUnitlessSourceOffersItsRangeAndFillsTheTerrainByIt) {
    Editorish e;
    frmImportHeights f(Levels(3, 2), "/data/h16.png", e.Target(), e.platform, nullptr);
    EXPECT_EQ(f.windowTitle(), "Import Height Data...");
    EXPECT_EQ(Control<QLabel>(f, "lblSource")->text(), "h16.png: 16-bit grey PNG, 3 x 2 points");
    EXPECT_EQ(Control<QLabel>(f, "lblSurvey")->text(), "3 × 2 samples, values 0–102 of 0–65535");
    EXPECT_TRUE(Control<QRadioButton>(f, "optHeights0")->isChecked());
    EXPECT_FALSE(Control<QRadioButton>(f, "optHeights2")->isEnabled());  // no units
    EXPECT_FALSE(Control<QLineEdit>(f, "txtBase")->isEnabled());
    EXPECT_EQ(Control<QLineEdit>(f, "txtMin")->text(), "-10");
    EXPECT_EQ(Control<QLineEdit>(f, "txtMax")->text(), "150");
    EXPECT_EQ(Control<QLineEdit>(f, "txtPointsX")->text(), "2");  // its centred square
    EXPECT_EQ(Control<QLineEdit>(f, "txtPointsZ")->text(), "2");
    EXPECT_TRUE(Control<QRadioButton>(f, "optResample0")->isChecked());

    // The data's own range mapped to 0..10.
    QTest::mouseClick(Control<QRadioButton>(f, "optHeights1"), Qt::LeftButton);
    Control<QLineEdit>(f, "txtMin")->setText("0");
    Control<QLineEdit>(f, "txtMax")->setText("10.5");
    // Its centred square by default; the whole of it stretched when asked, the points following.
    EXPECT_TRUE(Control<QRadioButton>(f, "optExtent0")->isChecked());
    QTest::mouseClick(Control<QRadioButton>(f, "optExtent2"), Qt::LeftButton);
    EXPECT_EQ(Control<QLineEdit>(f, "txtPointsX")->text(), "3");
    EXPECT_EQ(Control<QLineEdit>(f, "txtPointsZ")->text(), "2");
    QTest::mouseClick(Control<QPushButton>(f, "btnMain0"), Qt::LeftButton);
    ASSERT_EQ(e.terrain.PointsX, 3);
    ASSERT_EQ(e.terrain.PointsZ, 2);
    EXPECT_FLOAT_EQ(e.terrain.Heights(0, 0), 0.0f);
    EXPECT_FLOAT_EQ(e.terrain.Heights(1, 2), 10.5f);
    EXPECT_FLOAT_EQ(e.terrain.SpacingX, 1024.0f / 3);
    EXPECT_FALSE(e.terrain.GroundTexture.empty());  // the default textures where none were named
    EXPECT_TRUE(e.doc.TerrainPresent);
    EXPECT_EQ(e.observer.changes, 1);
    EXPECT_EQ(e.closes, 1);
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_TRUE(e.platform.messages.empty());  // nothing to report
}

// A source that says its pixel size is offered a 1024 m square at true
// scale: 512 x 512 points 2 m apart, around the source's centre, its
// heights times the vertical scale.
TEST(frmImportHeights, TrueScaleTakesA1024MetreSquareAtTheSourcesOwnScale) {
    Editorish e;
    auto source = Metres(300, 200);
    EXPECT_FALSE(frmImportHeights(Metres(3, 3), "a.tif", e.Target(), e.platform, nullptr).optExtent[3]->isEnabled());
    source->PixelSizeX = source->PixelSizeY = 10.0;
    frmImportHeights f(std::move(source), "dem.tif", e.Target(), e.platform, nullptr);
    ASSERT_TRUE(f.optExtent[3]->isEnabled());
    QTest::mouseClick(f.optExtent[3], Qt::LeftButton);
    EXPECT_EQ(f.txtPointsX->text(), "512");
    EXPECT_EQ(f.txtPointsZ->text(), "512");
    EXPECT_TRUE(f.optResample[0]->isChecked());  // 10 m samples to 2 m points: bilinear
    f.txtVScale->setText("0");
    QTest::mouseClick(f.btnMain[0], Qt::LeftButton);
    ASSERT_EQ(e.platform.messages.size(), 1u);
    EXPECT_EQ(e.platform.messages[0].text, "The vertical scale must be a number above 0.");
    EXPECT_FALSE(e.doc.TerrainPresent);
    f.txtVScale->setText("2");
    QTest::mouseClick(f.btnMain[0], Qt::LeftButton);
    ASSERT_EQ(e.terrain.PointsX, 512);
    EXPECT_FLOAT_EQ(e.terrain.SpacingX, 2.0f);
    // 100 points are 200 m, 20 samples: 1 m of rise eastwards and 2 m
    // southwards in the source, twice that in the terrain.
    EXPECT_NEAR(e.terrain.Heights(256, 300) - e.terrain.Heights(256, 200), 2.0, 1e-3);
    EXPECT_NEAR(e.terrain.Heights(300, 256) - e.terrain.Heights(200, 256), 4.0, 1e-3);
}

TEST(frmImportHeights, ARasterInMetresIsResampledAndItsReportShown) {
    Editorish e;
    frmImportHeights f(Metres(1030, 880), "dem.tif", e.Target(), e.platform, nullptr);
    EXPECT_TRUE(Control<QRadioButton>(f, "optHeights2")->isChecked());
    EXPECT_FALSE(Control<QRadioButton>(f, "optHeights0")->isEnabled());  // floats have no fixed range
    EXPECT_FALSE(Control<QLineEdit>(f, "txtMin")->isEnabled());
    EXPECT_EQ(Control<QLineEdit>(f, "txtPointsX")->text(), "512");
    EXPECT_EQ(Control<QLineEdit>(f, "txtPointsZ")->text(), "512");  // the centred 880 x 880
    QTest::mouseClick(Control<QRadioButton>(f, "optExtent2"), Qt::LeftButton);
    EXPECT_EQ(Control<QLineEdit>(f, "txtPointsZ")->text(), "437");
    // Twice as fine as the terrain: the mean is offered first; bilinear here.
    EXPECT_TRUE(Control<QRadioButton>(f, "optResample2")->isChecked());
    QTest::mouseClick(Control<QRadioButton>(f, "optResample0"), Qt::LeftButton);
    Control<QLineEdit>(f, "txtBase")->setText("2.5");
    QTest::mouseClick(Control<QPushButton>(f, "btnMain0"), Qt::LeftButton);
    ASSERT_EQ(e.terrain.PointsX, 512);
    ASSERT_EQ(e.terrain.PointsZ, 437);
    EXPECT_FLOAT_EQ(e.terrain.Heights(0, 0), 2.5f);
    EXPECT_NEAR(e.terrain.Heights(0, 511), 2.5 + 0.05 * 1029, 1e-3);  // the far edge, not cropped
    // No data in the corner: filled from the points beside and above it.
    const float left = e.terrain.Heights(436, 510), up = e.terrain.Heights(435, 511);
    EXPECT_GE(e.terrain.Heights(436, 511), std::min(left, up));
    EXPECT_LE(e.terrain.Heights(436, 511), std::max(left, up));
    ASSERT_EQ(e.platform.messages.size(), 1u);
    const fixture::MessageShown& m = e.platform.messages[0];
    EXPECT_EQ(m.title, "Import Height Data...");
    EXPECT_EQ(m.icon, MessageIcon::Information);
    EXPECT_EQ(m.text,
              "1030 x 880 resampled to 512 x 437 points (bilinear).\n"
              "1 nodata point filled from the points around them.");
    EXPECT_EQ(e.closes, 1);
}

// A volcano of 100 x 80 samples 30 m apart, 200..1400 m: the dialog shows its
// size, ground and range before anything is chosen, and offers the rule
// that keeps its shape, saying what it does.
TEST(frmImportHeights, TheSourceIsShownAndItsShapeKeptByDefault) {
    auto s = std::make_unique<GridSource>();
    s->Width = 100;
    s->Height = 80;
    s->Kind = "GeoTIFF (Float32)";
    s->HasUnits = true;
    s->PixelSizeX = s->PixelSizeY = 30;
    for (int32_t y = 0; y < 80; ++y)
        for (int32_t x = 0; x < 100; ++x)
            s->Values.push_back(static_cast<float>(std::max(200.0, 1400.0 - 40.0 * std::hypot(x - 49.5, y - 39.5))));
    s->Values[40 * 100 + 50] = 1400.0f;
    Editorish e;
    frmImportHeights f(std::move(s), "volcano.tif", e.Target(), e.platform, nullptr);
    EXPECT_EQ(Control<QLabel>(f, "lblSurvey")->text(), "100 × 80 samples, 3 km × 2.4 km, heights 200–1400 m");
    EXPECT_TRUE(Control<QRadioButton>(f, "optHeights1")->isChecked());
    EXPECT_EQ(Control<QLineEdit>(f, "txtMin")->text(), "0");
    EXPECT_EQ(Control<QLineEdit>(f, "txtMax")->text(), "150");
    EXPECT_EQ(Control<QLabel>(f, "lblMapping")->text(), "heights scaled by 0.125 to fit 0–150 m");
    EXPECT_TRUE(Control<QRadioButton>(f, "optExtent0")->isChecked());
    EXPECT_EQ(Control<QLineEdit>(f, "txtPointsX")->text(), "80");
    EXPECT_EQ(Control<QLineEdit>(f, "txtPointsZ")->text(), "80");
    EXPECT_FALSE(Control<QComboBox>(f, "cboBand")->isEnabled());  // one band
    EXPECT_TRUE(Control<QLabel>(f, "lblWarning")->isHidden());
    // The line follows the choices.
    Control<QLineEdit>(f, "txtMax")->setText("75");
    EXPECT_EQ(Control<QLabel>(f, "lblMapping")->text(), "heights scaled by 0.0625 to fit 0–75 m");
    Control<QLineEdit>(f, "txtMax")->setText("150");
    QTest::mouseClick(Control<QPushButton>(f, "btnMain0"), Qt::LeftButton);
    ASSERT_EQ(e.terrain.PointsX, 80);
    EXPECT_FLOAT_EQ(e.terrain.Heights(40, 40), 150.0f);  // the peak, not clamped
    EXPECT_TRUE(e.platform.messages.empty() || e.platform.messages[0].text.find("clamped") == std::string::npos);
}

// Two bands, the second of 16-bit metres as they are: choosing it surveys it
// again and warns that it uses little of its range.
class TwoBands final : public HeightSource {
public:
    std::vector<float> Values;
    Status ChooseBand(int32_t band) override {
        if (band < 1 || band > 2) return Status::UsageMistake("no such band");
        Band = band;
        return {};
    }
    Status ReadRow(int32_t row, double* values, uint8_t*) override {
        for (int32_t c = 0; c < Width; ++c) {
            const double v = Values[static_cast<std::size_t>(row * Width + c)];
            values[c] = Band == 2 ? (v - 20000.0) / 100.0 : v;
        }
        return {};
    }
};

TEST(frmImportHeights, ABandIsChosenAndSurveyedAgain) {
    auto s = std::make_unique<TwoBands>();
    s->Width = s->Height = 4;
    s->Kind = "GeoTIFF (UInt16)";
    s->HasRange = true;
    s->RangeMax = 65535;
    s->Bands = 2;
    for (int i = 0; i < 16; ++i) s->Values.push_back(static_cast<float>(20000 + i * 2000));
    Editorish e;
    frmImportHeights f(std::move(s), "two.tif", e.Target(), e.platform, nullptr);
    QComboBox* band = Control<QComboBox>(f, "cboBand");
    EXPECT_TRUE(band->isEnabled());
    EXPECT_EQ(band->count(), 2);
    EXPECT_TRUE(Control<QLabel>(f, "lblWarning")->isHidden());
    band->setCurrentIndex(1);
    EXPECT_EQ(Control<QLabel>(f, "lblSurvey")->text(), "4 × 4 samples, values 0–300 of 0–65535");
    EXPECT_FALSE(Control<QLabel>(f, "lblWarning")->isHidden());
    EXPECT_NE(Control<QLabel>(f, "lblWarning")->text().indexOf("fit the lowest to the highest"), -1);
}

TEST(frmImportHeights, ATypingMistakeIsSaidAndTheDialogStaysWithNothingChanged) {
    Editorish e;
    frmImportHeights f(Levels(4, 4), "h.png", e.Target(), e.platform, nullptr);
    struct Case {
        const char* control;
        const char* text;
        const char* says;
    } cases[] = {
        {"txtPointsX", "513", "whole numbers from 2 to 512"},
        {"txtPointsZ", "2.5", "whole numbers from 2 to 512"},
        {"txtMax", "high", "must be numbers of metres"},
        {"txtMin", "", "must be numbers of metres"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        QLineEdit* edit = Control<QLineEdit>(f, c.control);
        const QString was = edit->text();
        edit->setText(c.text);
        e.platform.messages.clear();
        QTest::mouseClick(Control<QPushButton>(f, "btnMain0"), Qt::LeftButton);
        ASSERT_EQ(e.platform.messages.size(), 1u);
        EXPECT_NE(e.platform.messages[0].text.find(c.says), std::string::npos) << e.platform.messages[0].text;
        EXPECT_EQ(e.platform.messages[0].icon, MessageIcon::Exclamation);
        EXPECT_EQ(e.observer.changes, 0);
        EXPECT_EQ(e.closes, 0);
        EXPECT_EQ(edit->text(), c.text);  // what was typed stays to be mended
        edit->setText(was);
    }
    // Mended, nearest sampling into a smaller grid.
    Control<QLineEdit>(f, "txtPointsX")->setText("2");
    QTest::mouseClick(Control<QRadioButton>(f, "optResample1"), Qt::LeftButton);
    QTest::mouseClick(Control<QPushButton>(f, "btnMain0"), Qt::LeftButton);
    ASSERT_EQ(e.terrain.PointsX, 2);
    EXPECT_EQ(e.terrain.PointsZ, 4);
    EXPECT_FLOAT_EQ(e.terrain.Heights(3, 1), static_cast<float>(-10 + 303 * 160.0 / 65535));
    EXPECT_EQ(e.closes, 1);
}

TEST(frmImportHeights, CancelLeavesTheTerrain) {
    Editorish e;
    frmImportHeights f(Levels(2, 2), "h.png", e.Target(), e.platform, nullptr);
    QTest::mouseClick(Control<QPushButton>(f, "btnMain1"), Qt::LeftButton);
    EXPECT_FALSE(e.doc.TerrainPresent);
    EXPECT_EQ(e.observer.changes, 0);
    EXPECT_EQ(e.closes, 1);
    EXPECT_EQ(f.result(), QDialog::Rejected);
}

// A UTM GeoTIFF made with GDAL, 200 x 200 samples of 32 m (a 1024 m square
// is 32 of them), west edge 500000, north edge 5000000. Prints the lowest
// and highest value of the 32 x 32 samples from column 44, row 114.
const char* const kPlace = R"(
import sys
import numpy as np
from osgeo import gdal, osr
gdal.UseExceptions()
w = h = 200
ds = gdal.GetDriverByName('GTiff').Create(sys.argv[1], w, h, 1, gdal.GDT_Float32)
ds.SetGeoTransform((500000, 32, 0, 5000000, 0, -32))
s = osr.SpatialReference(); s.ImportFromEPSG(32633)
ds.SetProjection(s.ExportToWkt())
E = 500000 + 32 * (np.arange(w) + 0.5)
N = 5000000 - 32 * (np.arange(h) + 0.5)
E, N = np.meshgrid(E, N)
z = 100 + 50 * np.sin(E / 700.0) * np.cos(N / 900.0) + (E - 500000) * 0.01
ds.GetRasterBand(1).WriteArray(z.astype(np.float32))
ds = None
back = gdal.Open(sys.argv[1])
a = back.GetRasterBand(1).ReadAsArray(44, 114, 32, 32).astype(np.float64)
print('%.1f %.1f' % (a.min(), a.max()))
)";

void Mouse(QWidget* w, QEvent::Type type, QPoint at) {
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

QImage Shown(QLabel* label) { return label->pixmap().toImage(); }

// The place drawn, the square dragged over it with its heights shown as it
// moves, the preview following, and OK importing what the command line
// imports with --extent true --centre of the same place.
TEST(frmImportHeights, TheSquareIsDraggedOverTheReliefAndTheImportTakesItsPlace) {
    const std::string dir = fixture::TempDir("ui-height-place");
    const std::string path = dir + "/place.tif";
    const auto made = fixture::RunProcess("/usr/bin/python3", {"-c", kPlace, path});
    if (made.exitCode != 0) GTEST_SKIP() << "GDAL's Python bindings could not make the raster: " << made.err;
    double low = 0, high = 0;
    ASSERT_EQ(std::sscanf(made.out.c_str(), "%lf %lf", &low, &high), 2);
    Result<std::unique_ptr<HeightSource>> opened = OpenGdalSource(path);
    ASSERT_TRUE(opened) << opened.Error().Message();

    Editorish e;
    frmImportHeights f(std::move(*opened), path, e.Target(), e.platform, nullptr);
    EXPECT_EQ(Control<QLabel>(f, "lblGround")->text(), "6.4 km × 6.4 km, 32 m samples");
    QWidget* picture = Control<QWidget>(f, "picPlace");
    ASSERT_EQ(picture->size(), QSize(200, 200));  // a pixel a sample
    const QImage before = Shown(Control<QLabel>(f, "picPreview"));
    ASSERT_FALSE(before.isNull());
    EXPECT_TRUE(Control<QLabel>(f, "lblWindow")->text().isEmpty());  // no square until true scale

    QTest::mouseClick(f.optHeights[2], Qt::LeftButton);
    f.chkAsWritten->setChecked(false);
    f.txtBase->setText("0");
    QTest::mouseClick(f.optExtent[3], Qt::LeftButton);
    double x = 0, y = 0;
    EXPECT_FALSE(f.ChosenCentre(x, y));
    const QImage centred = Shown(f.picPreview);
    EXPECT_NE(centred, before);  // the preview follows the extent

    // Grabbed at its centre (the source's), dragged to column 60, row 130.
    Mouse(picture, QEvent::MouseButtonPress, QPoint(100, 100));
    Mouse(picture, QEvent::MouseMove, QPoint(80, 115));
    const QString halfway = f.lblWindow->text();
    Mouse(picture, QEvent::MouseMove, QPoint(60, 130));
    const QString expected = QString("Square: heights %1–%2 m").arg(low, 0, 'f', 1).arg(high, 0, 'f', 1);
    EXPECT_EQ(f.lblWindow->text(), expected);  // live, before the square is let go
    EXPECT_NE(halfway, expected);
    Mouse(picture, QEvent::MouseButtonRelease, QPoint(60, 130));
    ASSERT_TRUE(f.ChosenCentre(x, y));
    EXPECT_DOUBLE_EQ(x, 500000.0 + 60 * 32);
    EXPECT_DOUBLE_EQ(y, 5000000.0 - 130 * 32);
    EXPECT_NE(Shown(f.picPreview), centred);  // the preview of the new place

    QTest::mouseClick(f.btnMain[0], Qt::LeftButton);
    ASSERT_EQ(e.terrain.PointsX, 512);

    // quarrex convert place.tif --heights metres:0 --extent true --centre 501920,4995840
    HeightImportOptions cli;
    ASSERT_TRUE(ParseHeightsChoice("metres:0", cli.Heights));
    ASSERT_TRUE(ParseExtentChoice("true", cli.Extent));
    ASSERT_TRUE(ParseCentre("501920,4995840", cli.CentreX, cli.CentreY));
    cli.HasCentre = true;
    Result<std::unique_ptr<HeightSource>> again = OpenGdalSource(path);
    ASSERT_TRUE(again);
    Terrain want;
    HeightImportReport report;
    ASSERT_TRUE(ImportHeightData(**again, cli, want, report));
    ASSERT_EQ(want.PointsX, e.terrain.PointsX);
    ASSERT_EQ(want.PointsZ, e.terrain.PointsZ);
    for (int32_t z = 0; z < want.PointsZ; ++z)
        for (int32_t c = 0; c < want.PointsX; ++c)
            ASSERT_EQ(e.terrain.Heights(z, c), want.Heights(z, c)) << c << "," << z;
}

// A real-sized DEM: 3000 x 3000 samples of 30 m (90 km, read at 2048 a
// side), a plateau 600 m across and 80 m above the plain 30 km east and
// 60 km south of its north-west corner.
const char* const kRegion = R"(
import sys
import numpy as np
from osgeo import gdal, osr
gdal.UseExceptions()
w = h = 3000
ds = gdal.GetDriverByName('GTiff').Create(sys.argv[1], w, h, 1, gdal.GDT_Float32)
ds.SetGeoTransform((500000, 30, 0, 5000000, 0, -30))
s = osr.SpatialReference(); s.ImportFromEPSG(32633)
ds.SetProjection(s.ExportToWkt())
E, N = np.meshgrid(500000 + 30 * (np.arange(w) + 0.5), 5000000 - 30 * (np.arange(h) + 0.5))
z = np.where((E - 530000) ** 2 + (N - 4940000) ** 2 <= 300 ** 2, 100.0, 20.0)
ds.GetRasterBand(1).WriteArray(z.astype(np.float32))
ds = None
)";

// What the user looks at on a real-sized DEM: the plateau found on the
// relief, the square dragged onto it showing its heights, the preview a
// plateau in the middle of the plain.
TEST(frmImportHeights, ThePlateauOfARealSizedDemIsFoundAndPreviewed) {
    const std::string dir = fixture::TempDir("ui-height-region");
    const std::string path = dir + "/region.tif";
    const auto made = fixture::RunProcess("/usr/bin/python3", {"-c", kRegion, path});
    if (made.exitCode != 0) GTEST_SKIP() << "GDAL's Python bindings could not make the raster: " << made.err;
    Result<std::unique_ptr<HeightSource>> opened = OpenGdalSource(path);
    ASSERT_TRUE(opened) << opened.Error().Message();
    Editorish e;
    frmImportHeights f(std::move(*opened), path, e.Target(), e.platform, nullptr);
    EXPECT_EQ(f.lblGround->text(), "90 km × 90 km, 44 m samples");  // as read, 2048 a side
    ASSERT_EQ(f.picPlace->size(), QSize(256, 256));
    QTest::mouseClick(f.optExtent[3], Qt::LeftButton);
    EXPECT_EQ(f.lblWindow->text(), "Square: heights 20.0–20.0 m");  // the plain at the centre
    // The plateau lies at pixel (85.3, 170.7) of the picture.
    Mouse(f.picPlace, QEvent::MouseButtonPress, QPoint(128, 128));
    Mouse(f.picPlace, QEvent::MouseMove, QPoint(85, 171));
    EXPECT_EQ(f.lblWindow->text(), "Square: heights 20.0–100.0 m");
    Mouse(f.picPlace, QEvent::MouseButtonRelease, QPoint(85, 171));
    double x = 0, y = 0;
    ASSERT_TRUE(f.ChosenCentre(x, y));
    EXPECT_NEAR(x, 530000, 200);
    EXPECT_NEAR(y, 4940000, 200);
    const QImage preview = Shown(f.picPreview).convertToFormat(QImage::Format_Grayscale8);
    ASSERT_EQ(preview.size(), QSize(128, 128));
    // The square's centre lands 117 m west and south of the plateau's, so
    // the plateau's middle is at (79, 49) of the preview's 8 m pixels: white
    // there, the plain black.
    EXPECT_GT(qGray(preview.pixel(79, 49)), 200);
    EXPECT_LT(qGray(preview.pixel(3, 3)), 50);
    EXPECT_LT(qGray(preview.pixel(124, 124)), 50);
}

}  // namespace
}  // namespace zq
