#pragma once

namespace quelm {
class MessageSeam;
}  // namespace quelm

namespace quelm::data {
class TTATable;
}  // namespace quelm::data

namespace quelm::upgrade {

struct PreparedRun;

// Before a full upgrade: cleans up the absence codes, then opens each of the run's tables alone,
// asking to retry while another program holds one. True when the upgrade may go on; `table`
// reaches the data folder that preparation found.
bool systemCheck(const PreparedRun& run, data::TTATable& table, MessageSeam& messages);

}  // namespace quelm::upgrade
