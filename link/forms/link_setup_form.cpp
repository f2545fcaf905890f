/*
 * Builds the setup dialog in which the user edits the link's settings: user name, password, a list
 * of database paths with one checked as active, and three switches. The constructor creates and
 * lays out the controls, then FormCreate loads the settings from the Registry and fills them in;
 * OK copies the controls back and saves, while Cancel only closes. Every list edit reads the list
 * out of the widget, changes that copy through the DatabaseList functions and writes it back, so
 * the widget holds the working list. An event filter on the hinted controls and the About Link
 * panel sends hints to the status panel, catches Delete in the list and makes the panel act as a
 * link.
 */
#include "link/forms/link_setup_form.h"

#include "common/error.h"
#include "link/forms/about_box.h"
#include "platform/ui/message_seam.h"
#include "platform/ui/qt/typing_limit.h"

#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace quelm::link {

namespace {

// What the user can type; longer stored values are still shown and saved whole.
constexpr int kMaxEditLength = 32;

const QString kUserHint = QStringLiteral(" Enter a Sage User Name");
const QString kPasswordHint = QStringLiteral(" Enter the sage password");
const QString kDatabaseHint = QStringLiteral("Select database to add to the list.");
const QString kListHint = QStringLiteral("List of available databases, Check active database");
const QString kCompanyHint = QStringLiteral("Tick to reference company pay elements");

template <typename Widget, typename... Arguments>
Widget* named(const char* name, Arguments&&... arguments) {
    // Arguments go to the widget's constructor as given, the parent included, before the object
    // name is set.
    auto* widget = new Widget(std::forward<Arguments>(arguments)...);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// No button answers Enter unless it has the focus: a stray Enter in an edit must neither add a
// database nor save.
QPushButton* button(const char* name, const QString& text, QWidget* parent) {
    auto* result = named<QPushButton>(name, text, parent);
    result->setAutoDefault(false);
    return result;
}

QLabel* panel(const char* name, const QString& text, QWidget* parent) {
    auto* result = named<QLabel>(name, text, parent);
    // A sunken panel with small margins, the look of both status bar panels.
    result->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    result->setContentsMargins(4, 1, 4, 1);
    return result;
}

}  // namespace

TLinkSetupFrm::TLinkSetupFrm(MessageSeam& messages, Registry& registry, QWidget* owner)
    : QDialog(owner), messages_(messages), registry_(registry) {
    setObjectName(QStringLiteral("LinkSetupFrm"));
    setWindowTitle(QStringLiteral("Sage User Setup"));
    setFixedSize(494, 368);
    createControls();
    layOutControls();
    // finished fires on accept and on reject alike, so FormClose runs however the dialog ends.
    connect(this, &QDialog::finished, this, &TLinkSetupFrm::FormClose);
    // Runs last because it fills controls that createControls must already have made.
    FormCreate();
}

void TLinkSetupFrm::createControls() {
    UserEdit = named<QLineEdit>("UserEdit", this);
    limitTyping(*UserEdit, kMaxEditLength);
    PasswordEdit = named<QLineEdit>("PasswordEdit", this);
    limitTyping(*PasswordEdit, kMaxEditLength);
    PasswordEdit->setEchoMode(QLineEdit::Password);
    // The style sheet sets the mask character by its code point.
    PasswordEdit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));

    DatabaseEdit = named<QLineEdit>("DatabaseEdit", this);
    DatabaseEditButton = named<QToolButton>("DatabaseEditButton", this);
    DatabaseEditButton->setText(QStringLiteral("..."));
    AddBtn = button("AddBtn", QStringLiteral("Add"), this);
    CheckListBox = named<QListWidget>("CheckListBox", this);

    // The ampersand makes B the check box's Alt shortcut.
    DebugChk = named<QCheckBox>("DebugChk", QStringLiteral("De&bug"), this);
    CompanyChk = named<QCheckBox>("CompanyChk", QStringLiteral("Company Pay Elements"), this);
    DefaultRatesChk =
        named<QCheckBox>("DefaultRatesChk", QStringLiteral("Restore Default Rates"), this);

    OKBtn = button("OKBtn", QStringLiteral("OK"), this);
    Button2 = button("Button2", QStringLiteral("Cancel"), this);

    Panel3 = panel("Panel3", QString(), this);
    Panel2 = panel("Panel2", QStringLiteral("About Link"), this);
    Panel2->setAlignment(Qt::AlignCenter);
    Panel2->setContentsMargins(12, 1, 12, 1);
    // Pointing cursor, underline and blue text make the panel look like a link; the event filter
    // makes it act as one.
    Panel2->setCursor(Qt::PointingHandCursor);
    QFont linkFont = Panel2->font();
    linkFont.setUnderline(true);
    Panel2->setFont(linkFont);
    QPalette linkPalette = Panel2->palette();
    linkPalette.setColor(QPalette::WindowText, Qt::blue);
    Panel2->setPalette(linkPalette);
    // Reached by Tab as a link is, and opened by Space or Enter; it shows the focus by its colours.
    Panel2->setFocusPolicy(Qt::TabFocus);

    const std::pair<QWidget*, QString> hints[] = {
        {UserEdit, kUserHint},         {PasswordEdit, kPasswordHint},
        {DatabaseEdit, kDatabaseHint}, {DatabaseEditButton, kDatabaseHint},
        {CheckListBox, kListHint},     {CompanyChk, kCompanyHint},
    };
    // Each hinted control gets the hint as tool tip and status tip and has its events filtered
    // here, so eventFilter can route the hint to Panel3.
    for (const auto& [control, hint] : hints) {
        control->setToolTip(hint);
        control->setStatusTip(hint);
        control->installEventFilter(this);
    }
    // Tool tip events of a list arrive at its viewport.
    CheckListBox->viewport()->installEventFilter(this);
    Panel2->installEventFilter(this);

    connect(DatabaseEditButton, &QToolButton::clicked, this,
            &TLinkSetupFrm::DatabaseEditButtonClick);
    connect(AddBtn, &QPushButton::clicked, this, &TLinkSetupFrm::AddBtnClick);
    // itemChanged fires for any change to an item, its text as well as its check.
    connect(CheckListBox, &QListWidget::itemChanged, this, &TLinkSetupFrm::CheckListBoxClickCheck);
    connect(OKBtn, &QPushButton::clicked, this, &TLinkSetupFrm::OKBtnClick);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TLinkSetupFrm::layOutControls() {
    auto* UserBrpBox = named<QGroupBox>("UserBrpBox", QStringLiteral(" Sage User Details "), this);
    auto* Label1 = named<QLabel>("Label1", QStringLiteral("&User Name"), UserBrpBox);
    // The buddy lets Alt+U move the focus to the user edit; Label2 and Label3 do the same for
    // their edits.
    Label1->setBuddy(UserEdit);
    auto* Label2 = named<QLabel>("Label2", QStringLiteral("&Password"), UserBrpBox);
    Label2->setBuddy(PasswordEdit);
    auto* userGrid = new QGridLayout(UserBrpBox);
    userGrid->addWidget(Label1, 0, 0);
    userGrid->addWidget(UserEdit, 0, 1);
    userGrid->addWidget(Label2, 1, 0);
    userGrid->addWidget(PasswordEdit, 1, 1);

    auto* switches = new QVBoxLayout;
    switches->addStretch();
    switches->addWidget(DebugChk);
    switches->addWidget(CompanyChk);
    switches->addWidget(DefaultRatesChk);
    auto* top = new QHBoxLayout;
    top->addWidget(UserBrpBox, 1);
    top->addSpacing(8);
    top->addLayout(switches);

    auto* DBGroupBox =
        named<QGroupBox>("DBGroupBox", QStringLiteral(" Sage Database Selection "), this);
    auto* Label3 = named<QLabel>("Label3", QStringLiteral("&Database: "), DBGroupBox);
    Label3->setBuddy(DatabaseEdit);
    auto* databaseRow = new QHBoxLayout;
    databaseRow->setSpacing(2);
    databaseRow->addWidget(DatabaseEdit, 1);
    databaseRow->addWidget(DatabaseEditButton);
    databaseRow->addSpacing(6);
    databaseRow->addWidget(AddBtn);
    auto* databaseGrid = new QGridLayout(DBGroupBox);
    databaseGrid->addWidget(Label3, 0, 0);
    databaseGrid->addLayout(databaseRow, 0, 1);
    // The list fills row 1 across both columns, under the label and the path row.
    databaseGrid->addWidget(CheckListBox, 1, 0, 1, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(Button2);

    auto* content = new QVBoxLayout;
    content->setContentsMargins(8, 8, 8, 0);
    content->addLayout(top);
    content->addWidget(DBGroupBox, 1);
    content->addLayout(buttons);

    auto* Panel1 = named<QFrame>("Panel1", this);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    // Panel1 is the status bar: the hint panel stretches and the About Link panel keeps its own
    // width.
    auto* panels = new QHBoxLayout(Panel1);
    panels->setContentsMargins(2, 2, 2, 2);
    panels->setSpacing(2);
    panels->addWidget(Panel3, 1);
    panels->addWidget(Panel2);

    auto* layout = new QVBoxLayout(this);
    // No outer margins, so the status bar reaches the dialog's edges; content has its own margins,
    // with none at the bottom.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(content, 1);
    layout->addWidget(Panel1);
}

void TLinkSetupFrm::FormCreate() {
    LoadSettings();
    setTextWhole(*UserEdit, settings_.user);
    setTextWhole(*PasswordEdit, settings_.password);
    showCheckListEntries(settings_.databases);
    DebugChk->setChecked(settings_.debug);
    CompanyChk->setChecked(settings_.companyPay);
    DefaultRatesChk->setChecked(settings_.defaultRates);
}

void TLinkSetupFrm::LoadSettings() {
    try {
        // A failed read still opens the dialog, filled with the defaults of an empty LinkSettings,
        // after a message whose text starts with kSetupReadFailurePrefix.
        settings_ = toSetupSettings(loadSetupSettings(registry_));
    } catch (const Error& error) {
        settings_ = toSetupSettings(LinkSettings{});
        messages_.error(QLatin1String(kSetupReadFailurePrefix) + error.text());
    }
}

void TLinkSetupFrm::AddBtnClick() {
    // A blank or already listed path is refused without a message, and the shown list stays as it
    // is.
    DatabaseList entries = checkListEntries();
    if (addDatabase(entries, DatabaseEdit->text())) {
        showCheckListEntries(entries);
    }
}

void TLinkSetupFrm::CheckListBoxClickCheck(QListWidgetItem* item) {
    DatabaseList entries = checkListEntries();
    // The widget has already toggled the item; setDatabaseChecked decides the result, e.g.
    // unchecking the only checked entry checks it again, and checking one clears all others.
    setDatabaseChecked(entries, CheckListBox->row(item), item->checkState() == Qt::Checked);
    showCheckListEntries(entries);
}

void TLinkSetupFrm::CheckListBoxKeyDown(int key) {
    const QList<QListWidgetItem*> selected = CheckListBox->selectedItems();
    // Only Delete with a selected item acts; any other key returns at once.
    if (key != Qt::Key_Delete || selected.isEmpty()) {
        return;
    }
    if (messages_.question(QStringLiteral("OK to delete"), MessageButton::Yes | MessageButton::No,
                           MessageButton::Yes) != MessageButton::Yes) {
        return;
    }
    // Only the first selected item is deleted.
    const int row = CheckListBox->row(selected.first());
    DatabaseList entries = checkListEntries();
    deleteDatabase(entries, row);
    // Taking out the deleted row itself keeps the remaining items in step with entries;
    // showCheckListEntries then shows the check that deleteDatabase may have moved.
    delete CheckListBox->takeItem(row);
    showCheckListEntries(entries);
}

void TLinkSetupFrm::OKBtnClick() {
    // The switches are copied here; SaveSettings copies the edits and the list.
    settings_.debug = DebugChk->isChecked();
    settings_.companyPay = CompanyChk->isChecked();
    settings_.defaultRates = DefaultRatesChk->isChecked();
    try {
        SaveSettings();
    } catch (const Error& error) {
        // What was written before the failure stays; the dialog closes as after a save.
        messages_.error(error.text());
    }
    accept();
}

void TLinkSetupFrm::SaveSettings() {
    settings_.user = UserEdit->text();
    settings_.password = PasswordEdit->text();
    settings_.databases = checkListEntries();
    // Whatever saveSetupSettings throws reaches OKBtnClick, which reports it.
    saveSetupSettings(registry_, settings_);
}

void TLinkSetupFrm::Panel2Click() {
    showAboutBox(this);
}

void TLinkSetupFrm::ApplicationEvents1ShowHint(const QString& hint) {
    Panel3->setText(hint);
}

void TLinkSetupFrm::FormClose() {
    // The list as read is only needed while the dialog is open.
    settings_.databases.clear();
}

bool TLinkSetupFrm::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::ToolTip: {
            // The hint goes to the hint panel instead of a pop-up.
            const QString hint = hintOf(qobject_cast<QWidget*>(watched));
            // hintOf climbs the parents, so the list's viewport, which has no tool tip of its own,
            // finds the list's hint; an empty hint lets the event go on.
            if (!hint.isEmpty()) {
                ApplicationEvents1ShowHint(hint);
                // Returning true stops the default tool tip pop-up.
                return true;
            }
            break;
        }
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (watched == CheckListBox) {
                // The Delete handling does not return true, so the event still goes on to the base
                // filter.
                CheckListBoxKeyDown(key);
            }
            if (watched == Panel2 &&
                (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
                Panel2Click();
                return true;
            }
            break;
        }
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            if (watched == Panel2) {
                const bool focused = event->type() == QEvent::FocusIn;
                // On focus the panel is filled with the highlight colours; on losing it, it goes
                // back to unfilled window colours.
                Panel2->setAutoFillBackground(focused);
                Panel2->setBackgroundRole(focused ? QPalette::Highlight : QPalette::Window);
                Panel2->setForegroundRole(focused ? QPalette::HighlightedText
                                                  : QPalette::WindowText);
            }
            break;
        case QEvent::MouseButtonRelease: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // Only a left release inside the panel opens the box, so pressing and then moving off
            // the panel cancels.
            if (watched == Panel2 && mouse->button() == Qt::LeftButton &&
                Panel2->rect().contains(mouse->position().toPoint())) {
                Panel2Click();
                return true;
            }
            break;
        }
        default:
            break;
    }
    // Events not consumed above go to the base class filter.
    return QDialog::eventFilter(watched, event);
}

void TLinkSetupFrm::DatabaseEditButtonClick() {
    FileDialogRequest request;
    request.title = QStringLiteral("Select Sage Database");
    request.fileName = DatabaseEdit->text();
    request.filter = QStringLiteral("Sage Data|*.mdb");
    // The chosen file must exist; the edit's text is the file dialog's starting name.
    request.mustExist = true;
    const QString chosen = messages_.openFileName(request);
    if (!chosen.isEmpty()) {
        // Cancelling leaves the edit unchanged; a chosen path is shown with native separators.
        DatabaseEdit->setText(QDir::toNativeSeparators(chosen));
    }
}

DatabaseList TLinkSetupFrm::checkListEntries() const {
    DatabaseList entries;
    // Each row becomes one entry with its text and whether it is checked, in row order.
    for (int row = 0; row < CheckListBox->count(); ++row) {
        const QListWidgetItem* item = CheckListBox->item(row);
        entries.append({item->text(), item->checkState() == Qt::Checked});
    }
    return entries;
}

void TLinkSetupFrm::showCheckListEntries(const DatabaseList& entries) {
    // Only the user's own toggles are CheckListBoxClickCheck.
    const QSignalBlocker blocker(CheckListBox);
    // Items are reused: rows past the new length are deleted from the end, missing rows are added
    // empty, then every row gets its path and check.
    while (CheckListBox->count() > entries.size()) {
        delete CheckListBox->takeItem(CheckListBox->count() - 1);
    }
    for (qsizetype row = 0; row < entries.size(); ++row) {
        if (row == CheckListBox->count()) {
            CheckListBox->addItem(QString());
        }
        QListWidgetItem* item = CheckListBox->item(static_cast<int>(row));
        item->setText(entries.at(row).path);
        item->setCheckState(entries.at(row).checked ? Qt::Checked : Qt::Unchecked);
    }
}

QString TLinkSetupFrm::hintOf(const QWidget* widget) const {
    // Starts at the widget and climbs its parents up to, but not including, the dialog, returning
    // the first tool tip found; a null widget, as qobject_cast gives for a watched object that is
    // not a widget, gives an empty hint.
    for (; widget != nullptr && widget != this; widget = widget->parentWidget()) {
        if (!widget->toolTip().isEmpty()) {
            return widget->toolTip();
        }
    }
    return {};
}

}  // namespace quelm::link
