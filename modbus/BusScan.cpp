/*
 * Asks a range of ids one after another on the caller's thread and gathers those that answer. Run
 * does not check its own settings: ScanProblem does that, and a reversed range simply gives an
 * empty Found.
 */
#include "modbus/BusScan.h"

#include "modbus/ModbusMaster.h"
#include "modbus/PollRow.h"

#include <QCoreApplication>

namespace {

// This file's texts, in the program's language.
struct Words {
    Q_DECLARE_TR_FUNCTIONS(BusScan)
};

} // namespace

BusScan::Found BusScan::Run(ModbusMaster& master, const std::atomic<bool>& cancel,
                            const std::function<void(int id, bool present)>& progress) const
{
    Found found;
    for (int id = first; id <= last; ++id) {
        // The flag is read only between probes, so a cancel raised during one takes effect once
        // that probe has returned.
        if (cancel) {
            found.cancelled = true;
            break;
        }
        const ModbusReply reply = master.Probe(id, limit);
        const bool present = reply.DeviceAnswered();
        ++found.scanned;
        if (present)
            found.ids.push_back(id);
        if (progress)
            progress(id, present);
        // Tested last, so the id that met the failure is already counted in scanned and reported
        // to progress.
        if (reply.outcome == ModbusOutcome::PortFailed) {
            found.portFailed = reply;
            break;
        }
    }
    return found;
}

QString ScanProblem(const BusScan& scan)
{
    if (scan.first < 1 || scan.last > kHighestDeviceId || scan.first > scan.last)
        return Words::tr("掃描的範圍必須在 1 到 247 之內，由小到大");
    if (scan.limit.count() < 1 || scan.limit.count() > 60000)
        return Words::tr("每個 ID 的時限必須是 1 到 60000 毫秒");
    return {};
}
