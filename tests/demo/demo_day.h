#pragma once

#include <QDate>

namespace quelm::demo::testing {

// The day the demonstration folder of the tests is made for (make_demo_data_folder.cpp).
inline const QDate kDemoDay(2026, 12, 13);

}  // namespace quelm::demo::testing
