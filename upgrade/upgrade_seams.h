#pragma once

namespace quelm {
class MessageSeam;
class Registry;
}  // namespace quelm

namespace quelm::upgrade {

class ProgramStarter;
class StatusView;

// What a run speaks and reaches through; all outlive the run.
struct UpgradeSeams {
    MessageSeam& messages;
    StatusView& view;
    const Registry& registry;
    ProgramStarter& starter;
};

}  // namespace quelm::upgrade
