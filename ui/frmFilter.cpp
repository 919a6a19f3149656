#include "ui/frmFilter.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValidator>
#include <array>
#include <string>

#include "editing/MatrixFilter.h"
#include "ui/FormButtons.h"

namespace zq {
namespace {

// The characters of `text` a key press in a matrix box would take (editing
// keys such as backspace insert nothing).
QString MatrixKeysOf(const QString& text) {
    QString kept;
    for (const QChar c : text)
        if (c.unicode() >= 0x20 && AcceptMatrixKey(c.unicode())) kept += c;
    return kept;
}

// Text that reaches a matrix box by any other way than a typed key (dragged
// in, middle-click pasted) keeps only what typing could have put there.
class MatrixKeysOnly final : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override {
        const QString kept = MatrixKeysOf(input);
        if (kept != input) {
            pos = static_cast<int>(MatrixKeysOf(input.left(pos)).size());
            input = kept;
        }
        return Acceptable;
    }
};

// A paste filters the clipboard first and then fills the box up to its
// length, as typing the same characters would.
void PasteMatrixKeys(QLineEdit* box) {
    if (const QClipboard* clipboard = QGuiApplication::clipboard()) box->insert(MatrixKeysOf(clipboard->text()));
}

}  // namespace

frmFilter::frmFilter(TerrainEditTarget target, QWidget* owner) : QDialog(owner), target_(std::move(target)) {
    setObjectName("frmFilter");
    setWindowTitle("Terrain Filter...");
    setModal(true);

    auto* presetFrame = new QGroupBox("Preset Filters", this);
    presetFrame->setObjectName("Frame2");
    lstPresets = new QListWidget(presetFrame);
    lstPresets->setObjectName("lstPresets");
    for (const FilterPreset& p : FilterPresets()) lstPresets->addItem(QString::fromLatin1(p.Name));
    auto* presetLayout = new QVBoxLayout(presetFrame);
    presetLayout->addWidget(lstPresets);

    auto* matrixFrame = new QGroupBox("Filter Matrix", this);
    matrixFrame->setObjectName("Frame1");
    auto* grid = new QGridLayout;
    for (int i = 0; i < 9; ++i) {
        QLineEdit* box = new QLineEdit("0", matrixFrame);
        box->setObjectName(QString("txtMatrix%1").arg(i));
        box->setAlignment(Qt::AlignCenter);
        box->setMaxLength(2);
        box->setFixedWidth(box->fontMetrics().horizontalAdvance("-99") + 16);
        if (i == 4) {
            QFont bold = box->font();
            bold.setBold(true);
            box->setFont(bold);
        }
        box->setValidator(new MatrixKeysOnly(box));
        box->installEventFilter(this);
        connect(box, &QLineEdit::textChanged, this, [this, i] { txtMatrix_Change(i); });
        grid->addWidget(box, i / 3, i % 3);
        txtMatrix[i] = box;
    }
    lblMatrixFactor = new QLabel("Matrix Factor:", matrixFrame);
    lblMatrixFactor->setObjectName("lblMatrixFactor");
    txtFactor = new QLineEdit("0", matrixFrame);
    txtFactor->setObjectName("txtFactor");
    txtFactor->setAlignment(Qt::AlignCenter);
    txtFactor->setMaxLength(3);
    chkAutoFactor = new QCheckBox("Auto:", matrixFrame);
    chkAutoFactor->setObjectName("chkAutoFactor");
    chkAutoFactor->setChecked(true);
    lblMatrixFactor->setEnabled(false);
    txtFactor->setEnabled(false);
    auto* factorRow = new QHBoxLayout;
    factorRow->addWidget(lblMatrixFactor);
    factorRow->addWidget(txtFactor);
    factorRow->addWidget(chkAutoFactor);
    auto* matrixLayout = new QVBoxLayout(matrixFrame);
    matrixLayout->addLayout(grid);
    matrixLayout->addLayout(factorRow);

    chkEffectArea = new QCheckBox("Filter Only Inside Cursor Effect Area", this);
    chkEffectArea->setObjectName("chkEffectArea");

    auto* buttons = OkCancelRow(this, btnMain, [this](int i) { btnMain_Click(i); });

    auto* top = new QHBoxLayout;
    top->addWidget(presetFrame);
    top->addWidget(matrixFrame);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(chkEffectArea);
    layout->addLayout(buttons);

    connect(lstPresets, &QListWidget::itemClicked, this, &frmFilter::lstPresets_Click);
    connect(lstPresets, &QListWidget::currentRowChanged, this, &frmFilter::lstPresets_Click);
    connect(lstPresets, &QListWidget::itemDoubleClicked, this, &frmFilter::lstPresets_DblClick);
    connect(chkAutoFactor, &QCheckBox::clicked, this, &frmFilter::chkAutoFactor_Click);

    Form_Load();
}

void frmFilter::Form_Load() {
    {
        const QSignalBlocker quiet(lstPresets);
        lstPresets->setCurrentRow(0);
    }
    lstPresets_Click();
}

void frmFilter::lstPresets_Click() {
    const FilterPreset preset = FilterPresetAt(lstPresets->currentRow());
    // Each matrix write runs the change handler; the factor written last stays.
    for (int i = 0; i < 9; ++i) txtMatrix[i]->setText(QString::number(preset.Matrix[static_cast<std::size_t>(i)]));
    txtFactor->setText(QString::number(preset.Factor));
}

void frmFilter::lstPresets_DblClick() { btnMain_Click(0); }

void frmFilter::txtMatrix_Change(int) {
    if (!chkAutoFactor->isChecked()) return;
    std::array<std::string, 9> boxes;
    for (int i = 0; i < 9; ++i) boxes[static_cast<std::size_t>(i)] = txtMatrix[i]->text().toStdString();
    txtFactor->setText(QString::number(AutoFactor(boxes)));
}

void frmFilter::chkAutoFactor_Click() {
    const bool manual = !chkAutoFactor->isChecked();
    lblMatrixFactor->setEnabled(manual);
    txtFactor->setEnabled(manual);
}

void frmFilter::btnMain_Click(int index) {
    if (index != 0) {
        reject();
        return;
    }
    FilterMatrix m{};
    for (int i = 0; i < 9; ++i) m[static_cast<std::size_t>(i)] = FilterEntryValue(txtMatrix[i]->text().toStdString());
    const float factor = static_cast<float>(FilterEntryValue(txtFactor->text().toStdString()));
    const bool effectArea = chkEffectArea->isChecked();
    const ChangeRegion region =
        effectArea ? WindowRegion(MatrixFilterWindow(target_.terrain, true, target_.cursor, target_.sculptSize))
                   : ChangeRegion::All();
    EditHeights(target_, "Filter", region, [&](Terrain& terrain) {
        ApplyMatrixFilter(terrain, target_.doc, m, factor, effectArea, target_.cursor, target_.sculptSize);
    });
    accept();
}

bool frmFilter::eventFilter(QObject* watched, QEvent* event) {
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (!box || box == txtFactor) return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::ContextMenu) {
        // The box's own menu, with its Paste going through the same filter.
        // Its Paste entry is known by the shortcut shown after its caption.
        QMenu* menu = box->createStandardContextMenu();
        const QString pasteKey = "\t" + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
        for (QAction* action : menu->actions()) {
            if (!action->text().endsWith(pasteKey)) continue;
            action->setObjectName("edit-paste");
            QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
            connect(action, &QAction::triggered, box, [box] { PasteMatrixKeys(box); });
        }
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Paste)) {
            PasteMatrixKeys(box);
            return true;
        }
        const QString text = key->text();
        // Only typed characters are filtered; editing keys (arrows, delete) pass.
        if (!text.isEmpty() && text.at(0).unicode() >= 0x20 && !AcceptMatrixKey(text.at(0).unicode())) return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace zq
