#pragma once

#include "modbus/PollRow.h"

#include <QList>
#include <QString>
#include <QStringList>

// What the command line asks of korvant-cli, read without touching anything.

enum class CliCommand {
    Ports,
    ParamsSave,
    ParamsLoad,
    ParamsDiff,
    ProgramLoad,
    Firmware,
    Version,
    Send,
    ModbusRate,
    ModbusRead,
    ModbusWrite,
    ModbusScan,
    ModbusPoll,
    Log,
};

bool IsModbusMasterCommand(CliCommand command);

struct CliRequest {
    CliCommand command = CliCommand::Ports;
    QStringList ports;  // as given: a COM name of the port map, a device path (it holds a "/"), a network
                        // address (rfc2217://HOST:PORT, tcp://HOST:PORT), or COM<n>=<device or address>
    int baud = 9600;
    bool json = false;
    QString file;       // may hold "{port}"
    bool verify = false;
    bool verifyAll = false;  // --verify=all: every parameter of the file, also those the download does not write
    bool noBackup = false;  // firmware: no backup of the parameters first
    // params load, program load, firmware: a prompt that does not come only
    // ends its wait, as in the window, instead of the dialogue.
    bool goOnWithoutPrompts = false;
    bool quiet = false;     // no progress on standard error, only the result
    bool readVersion = false;  // the drive's version read once the command is over
    QString text;       // send
    QString expect;     // send: the prompt that ends the wait
    int timeoutMs = 0;  // send: how long to wait; modbus: how long a request waits for its answer;
                        // firmware: how long the loader, and then its end, are waited for
    int seconds = 10;   // modbus-rate; modbus poll --seconds; log --seconds (0: until stopped)
    int deviceId = 1;
    int address = 40400;
    int value = 1;

    // modbus read, write, scan and poll: the line, then what each asks.
    char parity = 'N';
    int dataBits = 8;
    int stopBits = 1;
    PollRow row;                 // read
    QStringList values;          // write, as given
    bool coils = false;          // write --coil
    bool multiple = false;       // write --multiple
    int scanFrom = 1;            // scan
    int scanTo = 247;
    int limitMs = 100;
    QList<PollRow> rows;         // poll
    int periodMs = 0;
    int polls = 0;               // poll --count; 0: for --seconds
    bool pollJson = false;       // poll and log --format json
    int connectTimeoutSeconds = 5;  // how long a network port's open waits for its server
};

struct CliParse {
    enum class Outcome { Run, Help, Version, Usage };
    Outcome outcome = Outcome::Usage;
    CliRequest request;
    QString message;  // the help text, the version statement, or what is wrong with the command line
    bool json = false;  // --json was given, also when the command line is wrong
};

// Reads the arguments after the program's name.
CliParse ParseCli(const QStringList& arguments);

// The command in the words it is given with: "params load", "modbus read".
QString CommandName(CliCommand command);
// Whether the command talks to the drive in its command language, so that
// --read-version can ask for its version afterwards.
bool TakesReadVersion(CliCommand command);

// The file of a command for one port: "{port}" replaced by the port's name.
QString FileForPort(const QString& file, const QString& portName);
