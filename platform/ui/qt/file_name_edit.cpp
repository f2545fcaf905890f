/*
 * A composite file-name control: a line edit whose text changes are passed on as the widget's own
 * signal, a browse button that asks the message seam for a file, and drop handling on the widget
 * itself. Browsing and dropping both write through the edit, so they fire textChanged just as
 * typing does.
 */
#include "platform/ui/qt/file_name_edit.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QToolButton>
#include <QUrl>

#include <utility>

namespace quelm {

namespace {

// The first local file among dropped data, or an empty text.
QString droppedFile(const QMimeData* data) {
    if (data == nullptr) {
        return {};
    }
    // Only the first local file counts; remote URLs are skipped, and data holding no local file
    // gives an empty text.
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) {
            return url.toLocalFile();
        }
    }
    return {};
}

}  // namespace

FileNameEdit::FileNameEdit(const char* name, MessageSeam& messages, FileDialogRequest request,
                           QWidget* parent)
    : QWidget(parent), messages_(messages), request_(std::move(request)) {
    const QString controlName = QLatin1String(name);
    setObjectName(controlName);
    edit_ = new QLineEdit(this);
    edit_->setObjectName(controlName + QStringLiteral("Edit"));
    // Dropped files are the control's to take, not text for the edit.
    edit_->setAcceptDrops(false);
    button_ = new QToolButton(this);
    button_->setObjectName(controlName + QStringLiteral("Button"));
    button_->setText(QStringLiteral("..."));
    // With no focus on the button, Tab moves from the edit straight to the next control. The focus
    // proxy sends focus given to the widget into the edit.
    button_->setFocusPolicy(Qt::NoFocus);
    setFocusProxy(edit_);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(edit_, 1);
    layout->addWidget(button_);

    connect(edit_, &QLineEdit::textChanged, this, &FileNameEdit::textChanged);
    connect(button_, &QToolButton::clicked, this, &FileNameEdit::browse);
}

QString FileNameEdit::text() const {
    return edit_->text();
}

void FileNameEdit::setText(const QString& text) {
    edit_->setText(text);
}

void FileNameEdit::browse() {
    // A copy, so the stored request keeps its own file name while the dialog starts at what is
    // typed now. Cancelling returns an empty text and leaves the edit as it was.
    FileDialogRequest request = request_;
    request.fileName = edit_->text();
    const QString chosen = messages_.openFileName(request);
    if (!chosen.isEmpty()) {
        edit_->setText(chosen);
    }
}

void FileNameEdit::dragEnterEvent(QDragEnterEvent* event) {
    if (!droppedFile(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void FileNameEdit::dropEvent(QDropEvent* event) {
    const QString file = droppedFile(event->mimeData());
    if (!file.isEmpty()) {
        edit_->setText(file);
        event->acceptProposedAction();
    }
}

}  // namespace quelm
