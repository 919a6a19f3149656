#include "ui/QtPlatform.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

#include "platform/qt/QtPictures.h"
#include "workflow/FileDialogs.h"

namespace zq {

namespace {

QString Q(const std::string& s) { return QString::fromLocal8Bit(s.data(), static_cast<qsizetype>(s.size())); }
std::string S(const QString& s) { return s.toLocal8Bit().toStdString(); }

QMessageBox::Icon ToQt(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Information:
            return QMessageBox::Information;
        case MessageIcon::Exclamation:
            return QMessageBox::Warning;
        case MessageIcon::Question:
            return QMessageBox::Question;
        case MessageIcon::Stop:
            return QMessageBox::Critical;
        case MessageIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons ToQt(MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::Ok:
            return QMessageBox::Ok;
        case MessageButtons::OkCancel:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case MessageButtons::YesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case MessageButtons::YesNoCancel:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

QMessageBox::StandardButton ToQt(MessageResult r) {
    switch (r) {
        case MessageResult::Ok:
            return QMessageBox::Ok;
        case MessageResult::Cancel:
            return QMessageBox::Cancel;
        case MessageResult::Yes:
            return QMessageBox::Yes;
        case MessageResult::No:
            return QMessageBox::No;
    }
    return QMessageBox::NoButton;
}

MessageResult FromQt(int button, MessageButtons buttons) {
    switch (button) {
        case QMessageBox::Ok:
            return MessageResult::Ok;
        case QMessageBox::Yes:
            return MessageResult::Yes;
        case QMessageBox::No:
            return MessageResult::No;
        case QMessageBox::Cancel:
            return MessageResult::Cancel;
        default:
            break;
    }
    // Closed by its close box or Escape: the gentlest answer the box offers.
    if (buttons == MessageButtons::YesNo) return MessageResult::No;
    if (buttons == MessageButtons::Ok) return MessageResult::Ok;
    return MessageResult::Cancel;
}

MessageResult Run(QWidget* owner, const std::string& text, const std::string& title, MessageIcon icon,
                  MessageButtons buttons, QMessageBox::StandardButton defaultButton) {
    QMessageBox box(ToQt(icon), Q(title), Q(text), ToQt(buttons), owner);
    if (defaultButton != QMessageBox::NoButton) box.setDefaultButton(defaultButton);
    return FromQt(box.exec(), buttons);
}

void Prepare(QFileDialog& dialog, const FileDialogOptions& o) {
    dialog.setWindowTitle(Q(o.title));
    if (!o.filter.empty()) {
        QStringList filters;
        for (const std::string& f : QtNameFilters(o.filter)) filters << Q(f);
        dialog.setNameFilters(filters);
    }
    if (!o.defaultExtension.empty()) dialog.setDefaultSuffix(Q(o.defaultExtension));
    QString folder = Q(o.initialFolder);
    QString file = Q(o.initialFile);
    folder.replace('\\', '/');
    file.replace('\\', '/');
    if (!folder.isEmpty()) dialog.setDirectory(folder);
    if (!file.isEmpty()) dialog.selectFile(file);
}

// "Targa True Vision Files (*.tga)" -> "tga": the first pattern's extension.
QString FilterSuffix(const QString& filter) {
    const int star = filter.indexOf("*.");
    if (star < 0) return {};
    QString suffix = filter.mid(star + 2);
    const int end = suffix.indexOf(QRegularExpression("[ ;)]"));
    if (end >= 0) suffix.truncate(end);
    return suffix.contains('*') ? QString() : suffix;
}

// The system colours 0..15 as the desktop's palette has them.
QColor SystemColour(int index) {
    constexpr QPalette::ColorRole kRoles[16] = {
        QPalette::Button,           // 0 scroll bar
        QPalette::Dark,             // 1 desktop
        QPalette::Highlight,        // 2 active caption
        QPalette::Highlight,        // 3 inactive caption (of the inactive group)
        QPalette::Window,           // 4 menu
        QPalette::Base,             // 5 window
        QPalette::Shadow,           // 6 window frame
        QPalette::WindowText,       // 7 menu text
        QPalette::Text,             // 8 window text
        QPalette::HighlightedText,  // 9 caption text
        QPalette::Mid,              // 10 active border
        QPalette::Midlight,         // 11 inactive border
        QPalette::Dark,             // 12 application workspace
        QPalette::Highlight,        // 13 highlight
        QPalette::HighlightedText,  // 14 highlighted text
        QPalette::Button,           // 15 button face
    };
    const QPalette::ColorGroup group = index == 3 ? QPalette::Inactive : QPalette::Active;
    return QApplication::palette().color(group, kRoles[index]);
}

}  // namespace

void FillCustomColoursOnce() {
    // Once a run: after that the chooser keeps what the user put there.
    static bool filled = false;
    if (filled) return;
    filled = true;
    for (int i = 0; i < 16 && i < QColorDialog::customCount(); ++i) QColorDialog::setCustomColor(i, SystemColour(i));
}

QWidget* QtPlatform::Owner() const {
    if (dialogOwner_) return dialogOwner_.data();
    if (owner_) return owner_.data();
    return QApplication::activeWindow();
}

MessageResult QtPlatform::ShowMessage(const std::string& text, const std::string& title, MessageIcon icon,
                                      MessageButtons buttons) {
    return Run(Owner(), text, title, icon, buttons, QMessageBox::NoButton);
}

MessageResult QtPlatform::ShowMessageWithDefault(const std::string& text, const std::string& title, MessageIcon icon,
                                                 MessageButtons buttons, MessageResult defaultButton) {
    return Run(Owner(), text, title, icon, buttons, ToQt(defaultButton));
}

MessageResult QtPlatform::ShowMessageWithDetails(const std::string& text, const std::string& details,
                                                 const std::string& title, MessageIcon icon, MessageButtons buttons) {
    QMessageBox box(ToQt(icon), Q(title), Q(text), ToQt(buttons), Owner());
    box.setInformativeText(Q(details));
    return FromQt(box.exec(), buttons);
}

SaveChoice QtPlatform::AskSaveChanges(const std::string& question, const std::string& details,
                                      const std::string& title) {
    QMessageBox box(QMessageBox::Warning, Q(title), Q(question),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, Owner());
    box.setObjectName("msgSaveChanges");
    box.setInformativeText(Q(details));
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
        case QMessageBox::Save:
            return SaveChoice::Save;
        case QMessageBox::Discard:
            return SaveChoice::Discard;
        default:
            return SaveChoice::Cancel;
    }
}

std::string QtPlatform::ShowOpenDialog(const FileDialogOptions& options) {
    QFileDialog dialog(Owner());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(options.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    Prepare(dialog, options);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return S(dialog.selectedFiles().front());
}

std::string QtPlatform::ShowSaveDialog(const FileDialogOptions& options) {
    int chosen = 0;
    return ShowSaveDialogWithFilter(options, chosen);
}

std::string QtPlatform::ShowSaveDialogWithFilter(const FileDialogOptions& options, int& chosenFilter) {
    QFileDialog dialog(Owner());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!options.promptOverwrite) dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    Prepare(dialog, options);
    // A name typed without an extension takes the chosen filter's, not the
    // first one's: "Targa (*.tga)" writes a .tga.
    const QStringList filters = dialog.nameFilters();
    const auto follow = [&dialog](const QString& filter) {
        const QString suffix = FilterSuffix(filter);
        if (!suffix.isEmpty()) dialog.setDefaultSuffix(suffix);
    };
    follow(dialog.selectedNameFilter());
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, follow);
    chosenFilter = 0;
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    chosenFilter = std::max(0, static_cast<int>(filters.indexOf(dialog.selectedNameFilter())));
    return S(dialog.selectedFiles().front());
}

bool QtPlatform::ChooseColour(int32_t& colour) {
    FillCustomColoursOnce();
    const QColor start(static_cast<QRgb>(colour & 0xFFFFFF));
    const QColor chosen = QColorDialog::getColor(start, Owner());
    if (!chosen.isValid()) return false;
    colour = static_cast<int32_t>(chosen.rgb() & 0xFFFFFF);
    return true;
}

bool QtPlatform::DecodePicture(const std::vector<uint8_t>& bytes, DecodedPicture& out) {
    return DecodePictureWithQt(bytes, out);
}

bool QtPlatform::StartProcess(const std::string& program, const std::vector<std::string>& arguments) {
    QStringList args;
    for (const std::string& a : arguments) args << Q(a);
    return QProcess::startDetached(Q(program), args);
}

bool QtPlatform::OpenDocument(const std::string& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(Q(path)));
}

std::string QtPlatform::DefaultDocumentOpener() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // Qt starts xdg-open detached and reports success whether or not it
    // finds a browser; run it ourselves to hear how it ended.
    return QStandardPaths::findExecutable("xdg-open").toStdString();
#else
    return {};
#endif
}

void QtPlatform::OpenDocumentThen(const std::string& path, std::function<void(bool opened)> done) {
    if (opener_.empty()) {
        const bool opened = OpenDocument(path);
        if (done) done(opened);
        return;
    }
    // The process outlives this call; it deletes itself when it ends. The
    // answer is given once: by the exit, a failure to start, or the grace
    // time running out (a browser that keeps its opener waiting).
    auto* process = new QProcess(qApp);
    auto answered = std::make_shared<bool>(false);
    auto answer = [answered, done](bool opened) {
        if (*answered) return;
        *answered = true;
        if (done) done(opened);
    };
    QObject::connect(process, &QProcess::finished, process, [process, answer](int code, QProcess::ExitStatus status) {
        answer(status == QProcess::NormalExit && code == 0);
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, answer](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) return;
        answer(false);
        process->deleteLater();
    });
    QTimer::singleShot(openerGraceMs_, process, [answer] { answer(true); });
    // What it says about browsers it could not find is no business of ours.
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // The path goes as one argument, never through a shell.
    process->start(Q(opener_), {QUrl::fromLocalFile(Q(path)).toString()});
}

bool QtPlatform::RunLongWork(const std::string& label, const LongWork& work) {
    std::atomic<bool> cancelled{false}, finished{false};
    std::atomic<int> permille{-1};
    QProgressDialog progress(Q(label), "Cancel", 0, 0, Owner());
    progress.setObjectName("dlgLongWork");
    progress.setWindowTitle(QApplication::applicationDisplayName());
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(400);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setValue(0);
    QObject::connect(&progress, &QProgressDialog::canceled, [&] { cancelled = true; });
    std::thread worker([&] {
        try {
            work([&](double share) {
                if (share >= 0.0) permille = static_cast<int>(std::clamp(share, 0.0, 1.0) * 1000.0);
                return !cancelled.load();
            });
        } catch (...) {
            // The work says its failures with a Status; nothing more can go back from here.
        }
        finished = true;
    });
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (progress.wasCanceled()) cancelled = true;
        if (const int share = permille; share >= 0) {
            progress.setMaximum(1000);
            progress.setValue(share);
        }
        if (finished) loop.quit();
    });
    poll.start();
    loop.exec();
    worker.join();
    poll.stop();
    const bool done = !cancelled;
    progress.disconnect();  // closing the box would say it was cancelled
    progress.close();
    return done;
}

}  // namespace zq
