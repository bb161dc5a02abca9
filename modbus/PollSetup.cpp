/*
 * Turns a poll setup into JSON text and back. Reading starts from a default PollSetup and
 * overwrites only the fields the text holds, so an absent field keeps its default and an unknown
 * one is ignored. Objects are read through Fields, which keeps the first problem and skips the
 * fields after it, so a caller can read a run of fields and look at ok afterwards. The setup is
 * handed out only when the whole text was accepted. The names written in SetupJson and LinkJson
 * must match those looked up in ReadSetup and ReadLink.
 */
#include "modbus/PollSetup.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>

namespace {

// This file's texts, in the program's language.
struct Words {
    Q_DECLARE_TR_FUNCTIONS(PollSetup)
};

// Reads the fields of one object, each of the kind asked for; the first one
// that is not stops the reading, with its name.
class Fields {
public:
    Fields(const QJsonObject& object, QString where) : m_object(object), m_where(std::move(where)) {}

    void Int(const char* name, int* value)
    {
        const QJsonValue field = m_object.value(QLatin1String(name));
        // Only an absent field is skipped; a null counts as present and is refused as the wrong
        // kind.
        if (field.isUndefined() || !ok)
            return;
        // A value that is not a number becomes NaN, which is unequal even to its own floor. The
        // range is checked before the cast, as converting a double that does not fit an int is
        // undefined. So 1000.0 passes, while 1.5 and 1e10 are refused.
        const double number = field.toDouble(std::nan(""));
        if (!field.isDouble() || number != std::floor(number) || number < std::numeric_limits<int>::min() ||
            number > std::numeric_limits<int>::max())
            return Refuse(name, Words::tr("不是整數"));
        *value = int(number);
    }
    void Bool(const char* name, bool* value)
    {
        const QJsonValue field = m_object.value(QLatin1String(name));
        if (field.isUndefined() || !ok)
            return;
        if (!field.isBool())
            return Refuse(name, Words::tr("不是 true 或 false"));
        *value = field.toBool();
    }
    void String(const char* name, QString* value)
    {
        const QJsonValue field = m_object.value(QLatin1String(name));
        if (field.isUndefined() || !ok)
            return;
        if (!field.isString())
            return Refuse(name, Words::tr("不是文字"));
        *value = field.toString();
    }
    // Only the first call sets the text, so the message names the field that failed first. The
    // readers below call it too, for a value of the right kind that is not allowed.
    void Refuse(const char* name, const QString& reason)
    {
        if (ok)
            problem = Words::tr("%1的 %2 %3").arg(m_where, QLatin1String(name), reason);
        ok = false;
    }

    bool ok = true;
    QString problem;

private:
    QJsonObject m_object;
    QString m_where;
};

// Serial and network settings are both written whichever kind is in use, so the ones not in use
// survive a save.
QJsonObject LinkJson(const ModbusLink& link)
{
    return {{QStringLiteral("kind"), link.kind == ModbusLink::Kind::Tcp ? QStringLiteral("tcp") : QStringLiteral("rtu")},
            {QStringLiteral("port"), link.port},
            {QStringLiteral("baud"), link.baud},
            {QStringLiteral("parity"), QString(QChar::fromLatin1(link.parity))},
            {QStringLiteral("dataBits"), link.dataBits},
            {QStringLiteral("stopBits"), link.stopBits},
            {QStringLiteral("host"), link.host},
            {QStringLiteral("tcpPort"), link.tcpPort},
            {QStringLiteral("responseMs"), link.responseMs}};
}

// Numbers and host go into link as they are read, so after a false it may be half changed;
// ReadSetup then drops the whole setup. The kind and parity go through local texts, which start
// from the present values so that a missing field keeps them.
bool ReadLink(const QJsonObject& object, ModbusLink* link, QString* why)
{
    Fields fields(object, Words::tr("連線"));
    QString kind = link->kind == ModbusLink::Kind::Tcp ? QStringLiteral("tcp") : QStringLiteral("rtu");
    QString parity(QChar::fromLatin1(link->parity));
    fields.String("kind", &kind);
    fields.Int("port", &link->port);
    fields.Int("baud", &link->baud);
    fields.String("parity", &parity);
    fields.Int("dataBits", &link->dataBits);
    fields.Int("stopBits", &link->stopBits);
    fields.String("host", &link->host);
    fields.Int("tcpPort", &link->tcpPort);
    fields.Int("responseMs", &link->responseMs);
    if (fields.ok && kind != QLatin1String("rtu") && kind != QLatin1String("tcp"))
        fields.Refuse("kind", Words::tr("不是 rtu 或 tcp"));
    // The length has to be tested as well: contains is also true for an empty text and for "NE" or
    // "EO". Past this check at(0) exists. Small letters are refused.
    if (fields.ok && (parity.size() != 1 || !QStringLiteral("NEO").contains(parity)))
        fields.Refuse("parity", Words::tr("不是 N、E 或 O"));
    if (!fields.ok) {
        *why = fields.problem;
        return false;
    }
    link->kind = kind == QLatin1String("tcp") ? ModbusLink::Kind::Tcp : ModbusLink::Kind::Rtu;
    link->parity = parity.at(0).toLatin1();
    return true;
}

}  // namespace

QByteArray SetupJson(const PollSetup& setup)
{
    QJsonArray rows;
    for (const PollRow& row : setup.rows) {
        rows.append(QJsonObject{{QStringLiteral("id"), row.id},
                                {QStringLiteral("function"), row.function},
                                {QStringLiteral("address"), row.address},
                                {QStringLiteral("count"), row.count},
                                {QStringLiteral("format"), FormatName(row.format)},
                                {QStringLiteral("singleAsMultiple"), row.singleAsMultiple}});
    }
    const QJsonObject object{{QStringLiteral("connection"), LinkJson(setup.link)},
                             {QStringLiteral("periodMs"), setup.periodMs},
                             {QStringLiteral("rows"), rows}};
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

std::optional<PollSetup> ReadSetup(const QByteArray& json, QString* why)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        *why = error.error != QJsonParseError::NoError
                   ? Words::tr("不是 JSON 文字（第 %1 個字元：%2）").arg(error.offset + 1).arg(error.errorString())
                   : Words::tr("不是一個 JSON 物件");
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    PollSetup setup;
    const QJsonValue connection = object.value(QStringLiteral("connection"));
    if (!connection.isUndefined()) {
        if (!connection.isObject()) {
            *why = Words::tr("connection 不是物件");
            return std::nullopt;
        }
        if (!ReadLink(connection.toObject(), &setup.link, why))
            return std::nullopt;
    }
    Fields top(object, Words::tr("設定"));
    top.Int("periodMs", &setup.periodMs);
    // The message spells the limit out as a number, so it has to change along with
    // kLongestPeriodMs.
    if (top.ok && (setup.periodMs < 0 || setup.periodMs > kLongestPeriodMs))
        top.Refuse("periodMs", Words::tr("不是 0 到 3600000"));
    if (!top.ok) {
        *why = top.problem;
        return std::nullopt;
    }
    const QJsonValue rows = object.value(QStringLiteral("rows"));
    if (!rows.isUndefined() && !rows.isArray()) {
        *why = Words::tr("rows 不是陣列");
        return std::nullopt;
    }
    // An absent "rows" gives an empty array here, so a setup without a table is accepted.
    const QJsonArray array = rows.toArray();
    if (array.size() > kMostRows) {
        *why = Words::tr("最多 %1 列，這裡有 %2 列").arg(kMostRows).arg(array.size());
        return std::nullopt;
    }
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QString where = Words::tr("第 %1 列").arg(i + 1);
        if (!array[i].isObject()) {
            *why = Words::tr("%1不是物件").arg(where);
            return std::nullopt;
        }
        PollRow row;
        // The default's name stands in for a missing format, so that FormatNamed has a name to
        // look up.
        QString format = FormatName(row.format);
        Fields fields(array[i].toObject(), where);
        fields.Int("id", &row.id);
        fields.Int("function", &row.function);
        fields.Int("address", &row.address);
        fields.Int("count", &row.count);
        fields.String("format", &format);
        fields.Bool("singleAsMultiple", &row.singleAsMultiple);
        // An unknown name sets ok to false through Refuse, so the function returns before named is
        // dereferenced. Numbers are not held against RowProblem here; PollWorker::StartPoll leaves
        // out the rows that fail it.
        const std::optional<ValueFormat> named = FormatNamed(format);
        if (fields.ok && !named)
            fields.Refuse("format", Words::tr("不是格式之一（%1）").arg(FormatNames()));
        if (!fields.ok) {
            *why = fields.problem;
            return std::nullopt;
        }
        row.format = *named;
        setup.rows << row;
    }
    return setup;
}
