// The strict reading of a parameter list. The input is the drive's text, a NUL,
// and a file's text. Whatever a reading produces is a list the block of which
// reads back the same; the comparison of the two lists names exactly the
// file's parameters that the drive lacks or holds otherwise.
#include "core/ParameterList.h"

#include "FuzzCheck.h"

#include <QMap>
#include <QSet>

#include <cstdint>

namespace {

void CheckReading(const ParameterListReading& reading)
{
    FUZZ_CHECK(reading.ok == reading.problem.isEmpty());
    if (!reading.ok) {
        FUZZ_CHECK(reading.parameters.isEmpty());
        return;
    }
    QSet<int> numbers;
    for (const DriveParameter& parameter : reading.parameters) {
        FUZZ_CHECK(parameter.number >= 1 && parameter.number <= 999);
        FUZZ_CHECK(!numbers.contains(parameter.number));
        numbers.insert(parameter.number);
        FUZZ_CHECK(!parameter.value.isEmpty());
        for (char byte : parameter.value)
            FUZZ_CHECK(byte > ' ' && byte < 0x7F);
    }
    const ParameterListReading again = ReadParameterList(ParameterBlockText(reading.parameters));
    FUZZ_CHECK(again.ok);
    FUZZ_CHECK(again.parameters == reading.parameters);
}

void CheckComparison(const QList<DriveParameter>& drive, const QList<DriveParameter>& file)
{
    QMap<int, QByteArray> onDrive;
    for (const DriveParameter& parameter : drive)
        onDrive.insert(parameter.number, parameter.value);
    const QList<ParameterDifference> differences = CompareParameters(drive, file);
    qsizetype next = 0;
    for (const DriveParameter& parameter : file) {
        if (onDrive.contains(parameter.number) && onDrive[parameter.number] == parameter.value)
            continue;
        FUZZ_CHECK(next < differences.size());
        const ParameterDifference& difference = differences[next++];
        FUZZ_CHECK(difference.number == parameter.number);
        FUZZ_CHECK(difference.file == parameter.value);
        FUZZ_CHECK(difference.drive == onDrive.value(parameter.number));
    }
    FUZZ_CHECK(next == differences.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView input(data, qsizetype(size));
    const qsizetype split = input.indexOf('\0');
    const QByteArrayView driveText = split < 0 ? input : input.first(split);
    const QByteArrayView fileText = split < 0 ? QByteArrayView() : input.sliced(split + 1);

    const ParameterListReading drive = ReadParameterList(driveText);
    const ParameterListReading file = ReadParameterList(fileText);
    CheckReading(drive);
    CheckReading(file);
    // An answer to "ULC" is the same reading, refused also when it holds no parameter.
    const ParameterListReading answer = ReadDriveParameters(driveText);
    FUZZ_CHECK(answer.ok == (drive.ok && !drive.parameters.isEmpty()));
    FUZZ_CHECK(answer.parameters == (answer.ok ? drive.parameters : QList<DriveParameter>()));
    CheckComparison(drive.parameters, file.parameters);
    FUZZ_CHECK(CompareParameters(drive.parameters, drive.parameters).isEmpty());
    return 0;
}
