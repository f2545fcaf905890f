#pragma once

#include <QPixmap>

namespace quelm::link {

// The link's product picture: a clock face over a payslip, drawn at the size asked for.
QPixmap productPicture(int size);

}  // namespace quelm::link
