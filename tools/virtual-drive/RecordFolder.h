#pragma once

#include "ByteRecorder.h"
#include "DriveLogic.h"

#include <string>
#include <string_view>

// The folder where the drive keeps what it received, for tests to compare: received.bin
// grows with every byte from the line; each transfer's file is replaced whole when the
// transfer ends, through a temporary file and a rename, so a reader never finds half of
// one. The files describe this run only: received.bin starts empty and transfer files
// left from an earlier run are removed, as is a record of Modbus writes.
class RecordFolder
{
public:
    // Makes the folder when it is missing. Throws std::system_error on failure.
    explicit RecordFolder(const std::string &path);

    RecordFolder(const RecordFolder &) = delete;
    RecordFolder &operator=(const RecordFolder &) = delete;

    // Both throw std::system_error when the file cannot be written.
    void received(std::string_view bytes);
    void store(const Transfer &transfer);

    // Where a Modbus drive records the register writes it confirmed; only such a drive
    // makes the file.
    std::string modbusWritesPath() const;

private:
    std::string m_path;
    ByteRecorder m_received;
};
