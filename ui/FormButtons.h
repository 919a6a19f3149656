#pragma once

// The indexed button group most dialogs end with: btnMain0, btnMain1, ...
// each calling the form's btnMain_Click(index).

#include <QHBoxLayout>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <array>
#include <cstddef>
#include <functional>

namespace zq {

// One button per caption, named btnMain<i>.
template <std::size_t N>
void MakeMainButtons(QWidget* form, QPushButton* (&buttons)[N], const std::array<QString, N>& captions,
                     const std::function<void(int)>& onClick) {
    for (std::size_t i = 0; i < N; ++i) {
        buttons[i] = new QPushButton(captions[i], form);
        buttons[i]->setObjectName(QString("btnMain%1").arg(i));
        const int index = static_cast<int>(i);
        QObject::connect(buttons[i], &QPushButton::clicked, form, [onClick, index] { onClick(index); });
    }
}

// OK and Cancel, right-aligned in a row of their own; OK is the default button.
inline QHBoxLayout* OkCancelRow(QWidget* form, QPushButton* (&buttons)[2], const std::function<void(int)>& onClick) {
    MakeMainButtons<2>(form, buttons, {QString("OK"), QString("Cancel")}, onClick);
    buttons[0]->setDefault(true);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(buttons[0]);
    row->addWidget(buttons[1]);
    return row;
}

// btnOkay and btnCancel, right-aligned in a row of their own (the forms whose
// buttons carry those names); with `okayIsDefault` Enter presses btnOkay.
inline QHBoxLayout* OkayCancelRow(QWidget* form, QPushButton*& okay, QPushButton*& cancel, bool okayIsDefault,
                                  const QString& okayCaption = QString("OK")) {
    okay = new QPushButton(okayCaption, form);
    okay->setObjectName("btnOkay");
    okay->setDefault(okayIsDefault);
    cancel = new QPushButton("Cancel", form);
    cancel->setObjectName("btnCancel");
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(okay);
    row->addWidget(cancel);
    return row;
}

}  // namespace zq
