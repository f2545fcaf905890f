#pragma once

#include <QDate>
#include <QtGlobal>

namespace quelm::exporting {

// What the export dialog asks the engine for. The engine uses the two dates (both included);
// the kind, month day and period number travel with them.
struct TExportRequest {
    qint32 PayKind = 0;
    qint32 MonthDay = 0;
    qint32 PeriodNumber = 0;
    QDate FromDate;
    QDate ToDate;
};

}  // namespace quelm::exporting
