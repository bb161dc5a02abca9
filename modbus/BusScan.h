#pragma once

#include "modbus/ModbusReply.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

class ModbusMaster;

// Which device ids answer on the bus: one short request each, from `first`
// to `last`, each waiting `limit`; an exception answer counts as present.
// `progress` hears each id as it is done, and whether it answered. A cancel
// ends the scan before the next id, and so does a port that failed: every
// request after it would too.
struct BusScan {
    int first = 1;
    int last = 247;
    std::chrono::milliseconds limit{100};

    struct Found {
        std::vector<int> ids;
        int scanned = 0;  // how many ids were asked
        bool cancelled = false;
        std::optional<ModbusReply> portFailed;  // the failure of the port that ended it
    };

    Found Run(ModbusMaster& master, const std::atomic<bool>& cancel,
              const std::function<void(int id, bool present)>& progress = {}) const;
};

// Why a scan of these ids with this limit cannot run; empty when it can.
QString ScanProblem(const BusScan& scan);
