/*
 * The export dialog: the user picks the payroll year, the pay period kind and its month day, a
 * period number or explicit dates, the groups, a company identifier and an output folder.
 * RunExport fills the controls from saved settings and from the years and groups in the database,
 * then runs the dialog; on OK it saves the settings, checks the rate codes, runs the export engine
 * in one session and passes the file on unless the remote box is ticked. Changes to year, month
 * day, period number or group ticks recompute the period through choosePeriod, using
 * currentChoice's reading of the controls. Values set by code go through signal blockers so that
 * handlers do not run again. groups_ owns the groups until FreeGroups.
 */
#include "export/forms/payroll_sel_form.h"

#include "common/day_numbers.h"
#include "common/error.h"
#include "common/format_settings.h"
#include "export/forms/sage_rates_form.h"
#include "export/forms/window_progress_view.h"
#include "export/payroll_settings.h"
#include "export/period_choice.h"
#include "export/rate_mapping.h"
#include "export/t_payroll_lnk.h"
#include "platform/db/database_aliases.h"
#include "platform/db/session.h"
#include "platform/ui/message_seam.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>
#include <limits>

namespace quelm::exporting {

namespace {

// One fixed format for showing dates and reading them back, whatever the locale.
const QString kDateFormat = QStringLiteral("dd/MM/yyyy");
// Each group list line carries its group's number under this role.
constexpr int kGroupNoRole = Qt::UserRole;

// The parent takes ownership of the label.
QLabel* label(const char* text, QWidget* parent) {
    return new QLabel(QLatin1String(text), parent);
}

// Sets the object name and returns the same pointer, so that creating and naming fit in one
// expression.
template <typename Widget>
Widget* named(Widget* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Surrounding blanks are trimmed, so " 12 " gives 12; empty text, "12a" or a number beyond int
// fails, quoting the text.
qint32 wholeNumber(const QString& text) {
    bool isNumber = false;
    const qint32 value = text.trimmed().toInt(&isNumber);
    if (!isNumber) {
        throw Error(QStringLiteral("'%1' is not a valid integer value").arg(text));
    }
    return value;
}

// Wide enough for a whole date in the field's font, frame and margins included, so that no digit
// is clipped.
void sizeForDate(QLineEdit& edit) {
    const QFontMetrics metrics(edit.font());
    // The line edit keeps 2 pixels each side of its text, and room for the cursor.
    constexpr int kInnerMargins = 2 * 2 + 1;
    const QMargins margins = edit.textMargins();
    // The sample's width plus the inner and text margins; sizeFromContents then adds the style's
    // frame around it.
    const QSize text(metrics.horizontalAdvance(QStringLiteral("00/00/0000")) + kInnerMargins +
                         margins.left() + margins.right(),
                     metrics.height());
    QStyleOptionFrame option;
    option.initFrom(&edit);
    // The frame width comes from the style, so that the size computed next includes it.
    option.lineWidth = edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit);
    edit.setMinimumWidth(
        edit.style()->sizeFromContents(QStyle::CT_LineEdit, &option, text, &edit).width());
}

QDate dateOf(const QString& text) {
    // The input mask fills empty places with spaces, so a blank or half-typed field such as "
    // 1/02/    " is invalid and fails here.
    const QDate date = QDate::fromString(text, kDateFormat);
    if (!date.isValid()) {
        throw Error(QStringLiteral("'%1' is not a valid date").arg(text));
    }
    return date;
}

}  // namespace

TPayrollSel::TPayrollSel(PayrollSelSetup setup, QWidget* owner)
    : QDialog(owner),
      messages_(setup.messages),
      linkLibrary_(std::move(setup.linkLibrary)),
      today_(std::move(setup.today)) {
    // Controls are created, laid out and connected before FormCreate, whose value change runs
    // under a blocker so that no handler fires.
    setObjectName(QStringLiteral("PayrollSel"));
    setWindowTitle(QStringLiteral("Sage Payroll Export"));
    setFixedSize(335, 458);
    createControls();
    layOutControls();
    connectHandlers();
    FormCreate();
}

TPayrollSel::~TPayrollSel() = default;

void TPayrollSel::createControls() {
    YearLbl = label("Payroll System Year :", this);
    YearEdit = named(new QSpinBox(this), "YearEdit");
    // The spin box allows every system year; YearEditChange narrows this to the years actually
    // read.
    YearEdit->setRange(kFirstSystemYear, kLastSystemYear);

    PeriodBox = named(new QGroupBox(QStringLiteral("Pay Period :"), this), "PeriodBox");
    // Each button's index equals its PayPeriodKind value: ReadPayKind returns the checked index as
    // the kind, and readYearsAndGroups enables kindButtons_[kind].
    const std::array<std::pair<const char*, const char*>, 6> kinds{
        {{"WeekRBtn", "Weekly"},
         {"BiWeekRBtn", "Bi Weekly"},
         {"MonthRBtn", "Monthly (on Date)"},
         {"MonthLRBtn", "Monthly (LastDay)"},
         {"CalMonRBtn", "Calendar Monthly"},
         {"FourWeekRBtn", "Four Weekly"}}};
    for (std::size_t kind = 0; kind < kinds.size(); ++kind) {
        kindButtons_[kind] = named(new QRadioButton(QLatin1String(kinds[kind].second), PeriodBox),
                                   kinds[kind].first);
        // Stays disabled until readYearsAndGroups finds a group of that kind.
        kindButtons_[kind]->setEnabled(false);
    }
    WeekRBtn = kindButtons_[0];
    BiWeekRBtn = kindButtons_[1];
    MonthRBtn = kindButtons_[2];
    MonthLRBtn = kindButtons_[3];
    CalMonRBtn = kindButtons_[4];
    FourWeekRBtn = kindButtons_[5];

    MDayPanel = named(new QWidget(this), "MDayPanel");
    MDayTxt = named(new QLabel(MDayPanel), "MDayTxt");
    MDayCBox = named(new QComboBox(MDayPanel), "MDayCBox");

    SpecDatesCBox =
        named(new QCheckBox(QStringLiteral("Specify Period Dates"), this), "SpecDatesCBox");
    NumPanel = named(new QWidget(this), "NumPanel");
    PerNumEdit = named(new QSpinBox(NumPanel), "PerNumEdit");
    // The field has no limits of its own: numbers out of the pay year wrap round.
    PerNumEdit->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());

    DatePanel = named(new QWidget(this), "DatePanel");
    FromDateEdit = named(new QLineEdit(DatePanel), "FromDateEdit");
    ToDateEdit = named(new QLineEdit(DatePanel), "ToDateEdit");
    for (QLineEdit* edit : {FromDateEdit, ToDateEdit}) {
        // Digits are optional, and unfilled places show as spaces, which dateOf then refuses.
        edit->setInputMask(QStringLiteral("99/99/9999; "));
        edit->setMaxLength(10);
        sizeForDate(*edit);
    }

    GrpLBox = named(new QListWidget(this), "GrpLBox");
    QFont fixed(QStringLiteral("monospace"));
    // A fixed-width font, so each character of a group line takes the same width.
    fixed.setStyleHint(QFont::TypeWriter);
    GrpLBox->setFont(fixed);

    CompIDEdit = named(new QLineEdit(this), "CompIDEdit");
    // One character: the identifier alone is put before "PAY.TXT" for the file name.
    CompIDEdit->setMaxLength(1);
    CompIDEdit->setFixedWidth(28);
    // Filtered so that leaving the field checks the identifier, in eventFilter.
    CompIDEdit->installEventFilter(this);
    DirectoryEdit1 = named(new QLineEdit(this), "DirectoryEdit1");
    DirectoryEdit1->setMaxLength(255);
    DirectoryEdit1Button = named(new QToolButton(this), "DirectoryEdit1Button");
    DirectoryEdit1Button->setText(QStringLiteral("..."));
    FileTxt = named(new QLabel(this), "FileTxt");
    RemoteChk =
        named(new QCheckBox(QStringLiteral("Sage is NOT Installed on this PC"), this), "RemoteChk");

    // Made in the order they are laid out, row by row, which is the order Tab takes them in.
    sBitBtn1 = named(new QPushButton(QStringLiteral("Setup"), this), "sBitBtn1");
    sageratesbtn = named(new QPushButton(QStringLiteral("Sage Rates"), this), "sageratesbtn");
    BitBtn1 = named(new QPushButton(QStringLiteral("&OK"), this), "BitBtn1");
    BitBtn1->setDefault(true);
    BitBtn2 = named(new QPushButton(QStringLiteral("&Cancel"), this), "BitBtn2");
    // Clicking a button leaves the focus where it was, so that OK checks the identifier once.
    for (QPushButton* button : {BitBtn1, BitBtn2, sBitBtn1, sageratesbtn}) {
        button->setFocusPolicy(Qt::TabFocus);
    }
}

void TPayrollSel::layOutControls() {
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(4);

    auto* yearRow = new QHBoxLayout;
    yearRow->addWidget(YearLbl);
    yearRow->addWidget(YearEdit);
    yearRow->addStretch();
    layout->addLayout(yearRow);

    auto* kinds = new QGridLayout(PeriodBox);
    kinds->setContentsMargins(6, 2, 6, 2);
    kinds->setVerticalSpacing(0);
    for (int kind = 0; kind < static_cast<int>(kindButtons_.size()); ++kind) {
        // Two columns of three: row kind % 3, column kind / 3, so kind 4 ("Calendar Monthly")
        // lands in row 1, column 1.
        kinds->addWidget(kindButtons_[static_cast<std::size_t>(kind)], kind % 3, kind / 3);
    }
    layout->addWidget(PeriodBox);

    auto* monthDay = new QHBoxLayout(MDayPanel);
    monthDay->setContentsMargins(0, 0, 0, 0);
    monthDay->addWidget(MDayTxt);
    monthDay->addWidget(MDayCBox);
    monthDay->addStretch();
    layout->addWidget(MDayPanel);

    layout->addWidget(SpecDatesCBox);
    auto* number = new QHBoxLayout(NumPanel);
    number->setContentsMargins(0, 0, 0, 0);
    number->addWidget(label("Period Number :", NumPanel));
    number->addWidget(PerNumEdit);
    number->addStretch();
    layout->addWidget(NumPanel);

    // The caption above the two fields leaves them room for a whole date each.
    auto* dates = new QGridLayout(DatePanel);
    dates->setContentsMargins(0, 0, 0, 0);
    dates->setVerticalSpacing(2);
    dates->addWidget(label("Period Dates :", DatePanel), 0, 0, 1, 5);
    dates->addWidget(label("From :", DatePanel), 1, 0);
    dates->addWidget(FromDateEdit, 1, 1);
    dates->addWidget(label("To :", DatePanel), 1, 2);
    dates->addWidget(ToDateEdit, 1, 3);
    dates->setColumnStretch(4, 1);
    layout->addWidget(DatePanel);

    // Stretch factor 1 lets the group list take the spare height.
    layout->addWidget(GrpLBox, 1);

    auto* company = new QHBoxLayout;
    company->addWidget(label("Company Identifier :", this));
    company->addWidget(CompIDEdit);
    company->addWidget(label("(A-Z, 0-9)", this));
    company->addStretch();
    layout->addLayout(company);

    auto* directory = new QHBoxLayout;
    directory->addWidget(label("Output Directory :", this));
    directory->addWidget(DirectoryEdit1, 1);
    directory->addWidget(DirectoryEdit1Button);
    layout->addLayout(directory);

    auto* file = new QHBoxLayout;
    file->addWidget(label("Output File :", this));
    file->addWidget(FileTxt, 1);
    layout->addLayout(file);

    layout->addWidget(RemoteChk);
    layout->addStretch();

    auto* buttons = new QGridLayout;
    buttons->addWidget(sBitBtn1, 0, 0);
    buttons->addWidget(sageratesbtn, 0, 1);
    buttons->addWidget(BitBtn1, 1, 0);
    buttons->addWidget(BitBtn2, 1, 1);
    layout->addLayout(buttons);
}

// Runs a handler and shows any Error or std::exception as an error message, so that neither leaves
// the Qt slot.
template <typename Body>
void TPayrollSel::handled(Body body) {
    try {
        body();
    } catch (const Error& error) {
        messages_.error(error.text());
    } catch (const std::exception& error) {
        messages_.error(QString::fromUtf8(error.what()));
    }
}

void TPayrollSel::connectHandlers() {
    for (QRadioButton* button : kindButtons_) {
        connect(button, &QRadioButton::clicked, this,
                [this] { handled([this] { WeekRBtnClick(); }); });
    }
    connect(PerNumEdit, &QSpinBox::valueChanged, this,
            [this] { handled([this] { PerNumEditChange(); }); });
    connect(MDayCBox, &QComboBox::activated, this,
            [this] { handled([this] { MDayCBoxChange(); }); });
    connect(YearEdit, &QSpinBox::valueChanged, this,
            [this] { handled([this] { YearEditChange(); }); });
    // This one, RemoteChkClick and BitBtn1Click are connected directly, not through handled.
    connect(SpecDatesCBox, &QCheckBox::clicked, this, &TPayrollSel::SpecDatesCBoxClick);
    connect(GrpLBox, &QListWidget::itemClicked, this,
            [this] { handled([this] { GrpLBoxClick(); }); });
    connect(RemoteChk, &QCheckBox::clicked, this, &TPayrollSel::RemoteChkClick);
    connect(sageratesbtn, &QPushButton::clicked, this,
            [this] { handled([this] { sageratesbtnClick(); }); });
    connect(sBitBtn1, &QPushButton::clicked, this,
            [this] { handled([this] { sBitBtn1Click(); }); });
    connect(BitBtn1, &QPushButton::clicked, this, &TPayrollSel::BitBtn1Click);
    // Cancel rejects, and RunExport then exports nothing.
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    // The field shows the end of a long path; its tip shows the whole of it.
    connect(DirectoryEdit1, &QLineEdit::textChanged, DirectoryEdit1, &QLineEdit::setToolTip);
    connect(DirectoryEdit1Button, &QToolButton::clicked, this, [this] {
        const QString folder =
            messages_.folderName(QStringLiteral("Output Directory"), DirectoryEdit1->text());
        // An empty result, as when the picker is cancelled, leaves the field unchanged.
        if (!folder.isEmpty()) {
            DirectoryEdit1->setText(folder);
        }
    });
}

void TPayrollSel::FormCreate() {
    highestPeriodNumber_ = 1;
    {
        const QSignalBlocker blocker(PerNumEdit);
        // Blocked so that PerNumEditChange does not run before any group exists.
        PerNumEdit->setValue(1);
    }
    MDayCBox->clear();
    MDayCBox->setEnabled(false);
    MDayPanel->setEnabled(false);
    remote_ = false;
}

// A change of the system's settings must not change the dates this dialog reads and shows.
void TPayrollSel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LocaleChange) {
        // Date formats are applied again whenever the locale changes.
        ApplyDateFormats();
    }
    QDialog::changeEvent(event);
}

bool TPayrollSel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == CompIDEdit && event->type() == QEvent::FocusOut) {
        // Only the user's own move away leaves the field; another window coming up does not.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            CompIDEditExit();
        }
    }
    // The event always goes on to the dialog; the filter never consumes the focus-out.
    return QDialog::eventFilter(watched, event);
}

void TPayrollSel::RunExport() {
    try {
        // Settings come first, because the company, folder and remote controls are filled from
        // them just after.
        ReadIniSettings();
        LoadRates();
        SetCompanyId(companyId_);
        DirectoryEdit1->setText(outputDirectory_);
        RemoteChk->setChecked(remote_);
        readYearsAndGroups();
        selectFirstKind();
        {
            const QSignalBlocker blocker(YearEdit);
            // Set under a blocker so that YearEditChange does not compute dates before a kind is
            // chosen.
            YearEdit->setValue(years_.highest);
        }
        // With a single year on file, the field is disabled.
        YearEdit->setEnabled(years_.lowest != years_.highest);
        SelectPayKind(ReadPayKind());
        EnableDates(SpecDatesCBox->isChecked());
        EnablePeriodNumber(true);
        // The dialog runs modally, and only OK leads to the export.
        if (exec() == QDialog::Accepted) {
            exportAndHandOff();
        }
    } catch (const std::exception&) {
        // Any std::exception from setup or export is reported with this one generic message;
        // FreeGroups runs in either case.
        messages_.error(QStringLiteral("Payroll Creation Exception"));
    }
    FreeGroups();
}

void TPayrollSel::readYearsAndGroups() {
    // One session serves both reads; if the years fail, the error is shown and the groups are
    // still read.
    db::Session session;
    try {
        db::addDatabaseAliases(session);
        years_ = readPayrollYears(session, messages_, dataFolder_);
    } catch (const std::exception&) {
        messages_.error(QStringLiteral("Payroll SysYear DB Exception"));
    }
    for (QRadioButton* button : kindButtons_) {
        // All kinds are disabled first, so that a kind left without groups stays disabled below.
        button->setEnabled(false);
    }
    try {
        readPayrollGroups(session, messages_, dataFolder_, groups_, today_);
    } catch (const std::exception&) {
        messages_.error(QStringLiteral("Payroll GroupDT/NM DB Exception"));
    }
    // A group without periods is named and left out, so that nothing is exported over dates
    // made up for it.
    std::erase_if(groups_, [this](const std::unique_ptr<TGroup>& group) {
        const auto fault = periodEndFault(*group);
        if (fault) {
            messages_.error(*fault);
        }
        return fault.has_value();
    });
    for (qint32 kind = PayPeriodKind::Weekly; kind <= PayPeriodKind::FourWeekly; ++kind) {
        // If every group is paid on a monthly kind, only buttons 2 or 3 end up enabled.
        if (!groupsOfKind(groups_, kind).isEmpty()) {
            kindButtons_[static_cast<std::size_t>(kind)]->setEnabled(true);
        }
    }
}

void TPayrollSel::selectFirstKind() {
    // The first enabled kind is checked; if none is enabled, nothing is checked and ReadPayKind
    // returns kNoPayKind.
    for (QRadioButton* button : kindButtons_) {
        if (button->isEnabled()) {
            button->setChecked(true);
            return;
        }
    }
}

void TPayrollSel::ReadIniSettings() {
    // A server database has no folder here: its file goes to the current one by default.
    const PayrollSettings settings =
        readPayrollSettings(db::isDatabaseAlias(dataFolder_) ? QDir::currentPath() : dataFolder_);
    companyId_ = settings.companyId;
    outputDirectory_ = settings.outputDirectory;
    savedPeriodNumber_ = settings.periodNumber;
    remote_ = settings.remote;
}

void TPayrollSel::WriteIniSettings() {
    // The period number is saved as its shown text.
    writePayrollSettings(companyId_, outputDirectory_, PerNumEdit->cleanText(), remote_);
}

qint32 TPayrollSel::ReadPayKind() {
    // The month day panel is reset and hidden each time, and only the two monthly kinds bring it
    // back.
    MDayTxt->clear();
    MDayCBox->clear();
    MDayCBox->setEnabled(false);
    MDayPanel->setEnabled(false);
    MDayPanel->hide();
    qint32 kind = kNoPayKind;
    for (std::size_t index = 0; index < kindButtons_.size(); ++index) {
        if (kindButtons_[index]->isChecked()) {
            // No break: if several were checked, the last one found would win.
            kind = static_cast<qint32>(index);
        }
    }
    if (kind == PayPeriodKind::MonthlyOnDate || kind == PayPeriodKind::MonthlyLastDay) {
        MDayPanel->show();
        const bool onDate = kind == PayPeriodKind::MonthlyOnDate;
        MDayTxt->setText(onDate ? QStringLiteral("On Date :") : QStringLiteral("On Day :"));
        for (const qint32 day : monthDayChoices(groups_, kind)) {
            // On-date kinds list day numbers and last-day kinds list short day names;
            // currentChoice reads them back through toInt or WeekdayFromName.
            MDayCBox->addItem(onDate ? QString::number(day) : shortDayName(day));
        }
        // With a single choice, such as every group paid on the 25th, the box shows it but stays
        // disabled.
        if (MDayCBox->count() > 1) {
            MDayPanel->setEnabled(true);
            MDayCBox->setEnabled(true);
        }
        MDayCBox->setCurrentIndex(0);
    }
    return kind;
}

void TPayrollSel::SelectPayKind(qint32 kind) {
    payKind_ = kind;
    // The group list appears only when more than one group has this kind.
    FillGroupList(groupsOfKind(groups_, kind).size() > 1);
    highestPeriodNumber_ = choosePeriod(groups_, currentChoice(1, false)).highestPeriodNumber;
    // The number saved at start, not the one shown before.
    {
        const QSignalBlocker blocker(PerNumEdit);
        // A saved value that is not a whole number fails here through wholeNumber.
        PerNumEdit->setValue(wholeNumber(savedPeriodNumber_));
    }
    // PerNumEditChange settles the number with wrapping asked for; ShowPeriodDates then fills the
    // dates even when dates are specified, which PerNumEditChange skips.
    PerNumEditChange();
    ShowPeriodDates(PerNumEdit->value());
}

void TPayrollSel::FillGroupList(bool shown) {
    // While hidden, the list's old lines stay but currentChoice does not read them.
    groupListShown_ = shown;
    GrpLBox->setVisible(shown);
    if (!shown) {
        return;
    }
    GrpLBox->clear();
    const QList<TGroup*> ofKind = groupsOfKind(groups_, payKind_);
    const QList<bool> ticks = defaultGroupTicks(ofKind, today_());
    for (qsizetype i = 0; i < ofKind.size(); ++i) {
        auto* item = new QListWidgetItem(groupLine(*ofKind.at(i)), GrpLBox);
        // The group number is kept on each line, so that ticks are read by group and not by row.
        item->setData(kGroupNoRole, ofKind.at(i)->GroupNo);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(ticks.at(i) ? Qt::Checked : Qt::Unchecked);
    }
}

PeriodChoice TPayrollSel::currentChoice(qint32 number, bool wrap) const {
    PeriodChoice choice;
    choice.year = YearEdit->value();
    choice.kind = payKind_;
    // Only the two monthly kinds set monthDay; other kinds leave it as PeriodChoice holds it.
    if (payKind_ == PayPeriodKind::MonthlyOnDate) {
        choice.monthDay = MDayCBox->currentText().toInt();
    } else if (payKind_ == PayPeriodKind::MonthlyLastDay) {
        choice.monthDay = WeekdayFromName(MDayCBox->currentText());
    }
    choice.periodNumber = number;
    choice.wrapNumber = wrap;
    // shownList stays unset while the list is hidden, so choosePeriod then gets no ticks.
    if (groupListShown_) {
        choice.shownList.emplace();
        for (int row = 0; row < GrpLBox->count(); ++row) {
            const QListWidgetItem* item = GrpLBox->item(row);
            choice.shownList->append(
                {item->data(kGroupNoRole).toInt(), item->checkState() == Qt::Checked});
        }
        // The highlighted line, if there is one, becomes the reference group.
        if (const QListWidgetItem* selected = GrpLBox->currentItem()) {
            choice.referenceGroup = selected->data(kGroupNoRole).toInt();
        }
    }
    return choice;
}

void TPayrollSel::ShowPeriodDates(qint32 number) {
    showChosen(choosePeriod(groups_, currentChoice(number, false)));
}

void TPayrollSel::showChosen(const ChosenPeriod& chosen) {
    // Taken at each show, so that exportRequest carries the month day of the period last shown.
    monthDay_ = currentChoice(chosen.periodNumber, false).monthDay;
    // A date whose day number is 0 is not written, and the field keeps its text.
    if (dayNumber(chosen.dates.First) != 0) {
        FromDateEdit->setText(chosen.dates.First.toString(kDateFormat));
    }
    if (dayNumber(chosen.dates.Last) != 0) {
        ToDateEdit->setText(chosen.dates.Last.toString(kDateFormat));
    }
}

void TPayrollSel::EnableDates(bool enabled) {
    FromDateEdit->setEnabled(enabled);
    ToDateEdit->setEnabled(enabled);
    DatePanel->setEnabled(enabled);
    // While set, PerNumEditChange leaves both the number and the dates alone.
    datesSpecified_ = enabled;
}

void TPayrollSel::EnablePeriodNumber(bool enabled) {
    PerNumEdit->setEnabled(enabled);
    NumPanel->setEnabled(enabled);
    periodNumberEnabled_ = enabled;
}

void TPayrollSel::SetCompanyId(QChar id) {
    companyId_ = id.toUpper();
    // A null identifier shows an empty field and the file name "PAY.TXT".
    const QString shown = companyId_.isNull() ? QString() : QString(companyId_);
    CompIDEdit->setText(shown);
    FileTxt->setText(shown + QStringLiteral("PAY.TXT"));
}

QList<TGroup*> TPayrollSel::CollectGroups() const {
    // Recomputed from the controls as they stand, with period number 1.
    return choosePeriod(groups_, currentChoice(1, false)).groups;
}

void TPayrollSel::FreeGroups() {
    // The groups are freed here; pointers from CollectGroups are invalid after this.
    groups_.clear();
}

void TPayrollSel::WeekRBtnClick() {
    SelectPayKind(ReadPayKind());
}

void TPayrollSel::PerNumEditChange() {
    if (datesSpecified_) {
        return;
    }
    bool isNumber = false;
    // Text that is not a number is ignored until it becomes one.
    const qint32 typed = PerNumEdit->cleanText().toInt(&isNumber);
    if (!isNumber) {
        return;
    }
    // Wrapping is asked for, and the number choosePeriod settles on is written back under a
    // blocker so that this handler does not run again.
    const ChosenPeriod chosen = choosePeriod(groups_, currentChoice(typed, true));
    highestPeriodNumber_ = chosen.highestPeriodNumber;
    {
        const QSignalBlocker blocker(PerNumEdit);
        PerNumEdit->setValue(chosen.periodNumber);
    }
    // Dates are shown only while the period number field is enabled.
    if (periodNumberEnabled_) {
        showChosen(chosen);
    }
}

void TPayrollSel::GrpLBoxClick() {
    PerNumEditChange();
}

void TPayrollSel::MDayCBoxChange() {
    ShowPeriodDates(wholeNumber(PerNumEdit->cleanText()));
}

void TPayrollSel::YearEditChange() {
    // A year outside the years read is replaced under a blocker, so that this handler runs only
    // once.
    const qint32 year = keepYearWithin(YearEdit->value(), years_);
    if (year != YearEdit->value()) {
        const QSignalBlocker blocker(YearEdit);
        YearEdit->setValue(year);
    }
    ShowPeriodDates(wholeNumber(PerNumEdit->cleanText()));
}

bool TPayrollSel::checkCompanyId() {
    const QString text = CompIDEdit->text();
    // An empty field fails, and so does a first character that isCompanyId refuses; a valid one is
    // upper-cased by SetCompanyId.
    if (!text.isEmpty() && isCompanyId(text.front())) {
        SetCompanyId(text.front());
        return true;
    }
    messages_.error(QStringLiteral("Invalid Company Identifier"));
    // Focus goes back to the field so the user can correct it.
    CompIDEdit->setFocus();
    return false;
}

void TPayrollSel::CompIDEditExit() {
    checkCompanyId();
}

void TPayrollSel::SpecDatesCBoxClick() {
    EnableDates(SpecDatesCBox->isChecked());
}

void TPayrollSel::sageratesbtnClick() {
    {
        // Scoped, so that the rates window is gone before this dialog is raised; on an exception
        // the dialog is raised too, and the exception goes on to handled.
        Tsageratesfrm rates(messages_, this);
        try {
            rates.ShowRates();
        } catch (...) {
            raise();
            activateWindow();
            throw;
        }
    }
    raise();
    activateWindow();
}

void TPayrollSel::sBitBtn1Click() {
    openLinkSetup(linkLibrary_, messages_);
}

void TPayrollSel::RemoteChkClick() {
    // Read by exportAndHandOff to decide whether the file is passed to the link.
    remote_ = RemoteChk->isChecked();
}

// The identifier is checked on OK exactly as on leaving its field, so that Enter cannot let a
// character through that would change the file's path.
void TPayrollSel::BitBtn1Click() {
    // The dialog closes only once the identifier has passed the check.
    if (checkCompanyId()) {
        accept();
    }
}

TExportRequest TPayrollSel::exportRequest() const {
    TExportRequest request;
    request.PayKind = payKind_;
    request.MonthDay = monthDay_;
    // Each of these three lines fails on a number or date that cannot be read.
    request.PeriodNumber = wholeNumber(PerNumEdit->cleanText());
    request.FromDate = dateOf(FromDateEdit->text());
    request.ToDate = dateOf(ToDateEdit->text());
    return request;
}

void TPayrollSel::exportAndHandOff() {
    const QString typed = CompIDEdit->text();
    // The check behind OK has already upper-cased the field through SetCompanyId.
    companyId_ = typed.isEmpty() ? QChar() : typed.front();
    // The folder is cut to kMostDirectoryCharacters before it is saved and used.
    outputDirectory_ = DirectoryEdit1->text().left(kMostDirectoryCharacters);
    // Saved first, so that an export that fails still leaves the choices as typed.
    WriteIniSettings();
    // A code that would split its records is told before anything is written.
    try {
        // Done before a session is opened or a file is started.
        checkRateCodes(RateCodes);
    } catch (const Error& error) {
        messages_.error(error.text());
        return;
    }
    // Groups and request are read from the controls before the session, so a bad date fails before
    // the database is touched.
    const QList<TGroup*> selected = CollectGroups();
    const TExportRequest request = exportRequest();
    db::Session session;
    db::addDatabaseAliases(session);
    // Every read of the export sees a server as of one moment, whatever other programs change.
    session.readServersAsOfOneMoment();
    WindowProgressView view(messages_, this);
    TPayrollLnk engine({session, messages_, view, dataFolder_, companyId_, outputDirectory_});
    // A true result from Execute counts as failure: it is reported, and no file is passed on.
    if (engine.Execute(selected, request)) {
        messages_.error(QStringLiteral("Payroll Link File Creation Failed"));
        return;
    }
    if (!remote_) {
        // Passed on only when the remote box is unticked.
        passFileToLink(linkLibrary_, engine.exportFilePath(), messages_);
    }
}

}  // namespace quelm::exporting
