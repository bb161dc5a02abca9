#include "app/ModbusMasterSettings.h"

#include "platform/DebugOutput.h"

#include <QDateTime>
#include <QFile>
#include <QSettings>

namespace {

const QString kKey = QStringLiteral("modbusMaster/setup");

PollSetup Defaults()
{
    PollSetup setup;
    setup.rows << PollRow{};
    return setup;
}

// A name beside `path` that nothing has yet.
QString AsideName(const QString& path)
{
    const QString stem = QStringLiteral("%1.damaged-%2").arg(path, QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    QString name = stem;
    for (int n = 2; QFile::exists(name); ++n)
        name = QStringLiteral("%1-%2").arg(stem).arg(n);
    return name;
}

}  // namespace

PollSetup ModbusMasterSettings::Load(QString* warning)
{
    QString path;
    QByteArray kept;
    QString why;
    {
        const QSettings settings;
        path = settings.fileName();
        kept = settings.value(kKey).toByteArray();
        if (settings.status() == QSettings::FormatError)
            why = tr("不是設定檔的格式");
    }
    std::optional<PollSetup> setup;
    if (why.isEmpty() && !kept.isEmpty())
        setup = ReadSetup(kept, &why);
    if (why.isEmpty())
        return setup.value_or(Defaults());
    const QString aside = AsideName(path);
    if (QFile::rename(path, aside)) {
        *warning = tr("設定檔 %1 無法讀取（%2）：已移到 %3，Modbus 主站從預設值開始").arg(path, why, aside);
    } else {
        m_mayWrite = false;
        *warning = tr("設定檔 %1 無法讀取（%2），也無法移開：Modbus 主站從預設值開始，這次不寫入設定").arg(path, why);
    }
    DebugOutput(*warning);
    return Defaults();
}

void ModbusMasterSettings::Save(const PollSetup& setup)
{
    if (m_mayWrite)
        QSettings().setValue(kKey, SetupJson(setup));
}
