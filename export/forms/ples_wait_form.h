#pragma once

#include <QDialog>

class QLabel;

namespace quelm::exporting {

// The wait window while employees and their hours load: one sunken panel reading
// "Please Wait ... " and the message, without a border.
class TPlesWaitFrm : public QDialog {
    Q_OBJECT
public:
    explicit TPlesWaitFrm(QWidget* owner = nullptr);

    void FormCreate();
    void SetMessage(const QString& text);
    void FormShow();

    const QString& message() const { return message_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void updateCaption();

    QString message_;
    QLabel* Panel1;
};

}  // namespace quelm::exporting
