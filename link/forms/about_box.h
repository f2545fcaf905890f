#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace quelm::link {

// The link's about box: names the link and its version.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* owner = nullptr);

private:
    void FormCreate();

    QLabel* ProductName;
    QPushButton* OKButton;
};

// Shows the about box modally, as the AboutLink export and the setup dialog's panel do.
void showAboutBox(QWidget* owner);

}  // namespace quelm::link
