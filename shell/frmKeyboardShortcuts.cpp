#include "shell/frmKeyboardShortcuts.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zq {

namespace {

// Both strings are split by line breaks and read side by side, so they need the same number of
// lines: the third key, "B", belongs to the third description, "Move Extra Fast".
struct ShortcutGroup {
    const char* keys;
    const char* descriptions;
};

// An initializer_list refers to its elements without owning them, so a frame must not be kept
// longer than the table it was defined in.
struct ShortcutFrame {
    const char* caption;
    std::initializer_list<ShortcutGroup> groups;
};

// One label of keys beside one label of descriptions per group, a line each.
QGroupBox* MakeFrame(const ShortcutFrame& f, int index, QWidget* parent) {
    auto* frame = new QGroupBox(f.caption, parent);
    frame->setObjectName(QString("Frame%1").arg(index));
    auto* column = new QVBoxLayout(frame);
    for (const ShortcutGroup& g : f.groups) {
        auto* row = new QHBoxLayout;
        auto* keys = new QLabel(QString(g.keys), frame);
        QFont bold = keys->font();
        bold.setBold(true);
        keys->setFont(bold);
        // A common least width lines up the descriptions of the groups in a frame.
        keys->setMinimumWidth(80);
        row->addWidget(keys, 0, Qt::AlignTop);
        row->addWidget(new QLabel(QString(g.descriptions), frame), 1, Qt::AlignTop);
        column->addLayout(row);
    }
    return frame;
}

}  // namespace

frmKeyboardShortcuts::frmKeyboardShortcuts(QWidget* owner) : QDialog(owner) {
    setObjectName("frmKeyboardShortcuts");
    setWindowTitle("Keyboard Shortcuts...");
    setModal(false);
    const ShortcutFrame frames[3] = {
        {"Movement",
         {{"Control\nShift\nB", "Move Slower\nMove Faster\nMove Extra Fast"},
          {"W\nS\nA\nD", "Forward\nBackward\nStrafe Left\nStrafe Right"},
          {"Up\nDown\nLeft\nRight", "Look Up\nLook Down\nLook Left\nLook Right"},
          {"Page Up\nPage Down", "Up\nDown"},
          {"Right-Click\nEsc", "Capture or Release the Mouse\nRelease the Mouse"},
          {"P\nEsc", "Ride Camera: Start or Pause\nRide Camera: Stop"}}},
        {"Editing",
         {{"Z\nX\nC\nV", "Undo\nRedo\nCopy\nPaste"},
          {"F\nM\nI", "Flip (North-South)\nMirror (West-East)\nInvert"},
          {"1\n2\n3\n4\n5\n6", "Tiny\nSmall\nMedium\nLarge\nHuge\nGigantic"},
          {"SpaceBar\nR", "Toggle Camera/Terrain Mode\nToggle Relational/Absolute Mode"},
          {"Enter", "Move Cursor Into View"}}},
        {"Files", {{"F2\nF12", "Save Track File\nSave Track File As"}, {"F5", "Ride Track in Simulator"}}},
    };
    auto* framesRow = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) framesRow->addWidget(MakeFrame(frames[i], i + 1, this), 0, Qt::AlignTop);
    btnOkay = new QPushButton("OK", this);
    btnOkay->setObjectName("btnOkay");
    connect(btnOkay, &QPushButton::clicked, this, &frmKeyboardShortcuts::btnOkay_Click);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(framesRow);
    layout->addWidget(btnOkay, 0, Qt::AlignRight);
}

void frmKeyboardShortcuts::btnOkay_Click() { close(); }

}  // namespace zq
