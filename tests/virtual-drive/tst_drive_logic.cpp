#include "DriveLogic.h"
#include "LineAssembler.h"

#include <QByteArrayList>
#include <QTest>

#include <initializer_list>
#include <utility>

namespace {

const QByteArray defaultBlock =
    "{\r\n"
    "PN1=01000\r\nPN2=00000\r\nPN3=00201\r\nPN4=00000\r\n"
    "PN5=00000\r\nPN6=00000\r\nPN7=00120\r\nPN8=0\r\n"
    "PN9=0\r\nPN10=1000\r\nPN11=500\r\nPN12=10000\r\n"
    "PN13=10000\r\nPN14=300\r\nPN15=0\r\nPN16=0\r\n"
    "PN17=0\r\nPN18=0\r\nPN19=3000\r\nPN20=0\r\n"
    "PN21=0\r\nPN22=0\r\nPN23=200\r\nPN24=0\r\n"
    "PN25=4000\r\nPN26=200\r\nPN27=300\r\nPN28=200\r\n"
    "PN29=0\r\nPN30=100\r\nPN31=50\r\nPN32=10\r\n"
    "PN33=0\r\nPN34=0\r\nPN35=0\r\nPN36=0\r\n"
    "PN37=0\r\nPN38=0\r\nPN39=0\r\nPN40=0\r\n"
    "PN41=0\r\nPN42=0\r\nPN43=0\r\nPN44=1\r\n"
    "PN45=1\r\nPN46=0\r\nPN47=00001\r\nPN48=0\r\n"
    "PN49=0\r\nPN50=00000\r\nPN51=0\r\nPN52=0\r\n"
    "PN53=0\r\nPN54=0\r\nPN55=0\r\nPN56=0\r\n"
    "PN57=0\r\nPN58=0\r\nPN59=0\r\nPN60=0\r\n"
    "PN61=0\r\nPN62=0\r\nPN63=0\r\nPN64=0\r\n"
    "PN65=0\r\nPN66=150\r\nPN67=0\r\nPN68=100\r\n"
    "PN69=50\r\nPN70=10\r\nPN71=0\r\nPN72=0\r\n"
    "PN73=0\r\nPN74=0\r\nPN75=0\r\nPN76=300\r\n"
    "PN77=0\r\nPN78=0\r\nPN79=0\r\nPN80=0\r\n"
    "PN81=0\r\nPN82=00000\r\n"
    "}\r\n";

QByteArray blockWith(std::initializer_list<std::pair<int, QByteArray>> values)
{
    QByteArray block = defaultBlock;
    for (const auto &[number, value] : values) {
        const QByteArray key = "\nPN" + QByteArray::number(number) + '=';
        const qsizetype start = block.indexOf(key) + key.size();
        block.replace(start, block.indexOf('\r', start) - start, value);
    }
    return block;
}

// Feeds the pieces one after the other; every piece but the last must get no answer.
QByteArray lastAnswer(DriveLogic &drive, const QByteArrayList &pieces)
{
    for (qsizetype i = 0; i + 1 < pieces.size(); ++i) {
        const std::string early = drive.receive(pieces[i].toStdString());
        if (!early.empty())
            return "answered early, after piece " + QByteArray::number(i) + ": " + QByteArray::fromStdString(early);
    }
    return QByteArray::fromStdString(drive.receive(pieces.last().toStdString()));
}

}

class tst_DriveLogic : public QObject
{
    Q_OBJECT

private slots:
    void answers_data();
    void answers();
    void writes_data();
    void writes();
};

void tst_DriveLogic::answers_data()
{
    QTest::addColumn<QByteArrayList>("pieces");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray overlong(LineAssembler::maxLineLength + 1, 'A');
    const QByteArray half(LineAssembler::maxLineLength / 2 + 1, 'A');

    QTest::newRow("ULC with CR LF") << QByteArrayList { "ULC\r\n" } << defaultBlock;
    QTest::newRow("ULC with LF") << QByteArrayList { "ULC\n" } << defaultBlock;
    QTest::newRow("ULC split, CR and LF apart") << QByteArrayList { "U", "LC\r", "\n" } << defaultBlock;
    QTest::newRow("ULC after other commands in one piece")
        << QByteArrayList { "HON\r\nPN10=1000\r\nULC\r\n" } << defaultBlock;
    QTest::newRow("two ULC in one piece") << QByteArrayList { "ULC\r\nULC\n" } << defaultBlock + defaultBlock;
    QTest::newRow("ULC without line end") << QByteArrayList { "ULC" } << QByteArray();
    QTest::newRow("lone CR ends no line") << QByteArrayList { "ULC\rULC\r" } << QByteArray();
    QTest::newRow("two CRs") << QByteArrayList { "ULC\r\r\n" } << QByteArray();
    QTest::newRow("lower case") << QByteArrayList { "ulc\r\n" } << QByteArray();
    QTest::newRow("blank before") << QByteArrayList { " ULC\r\n" } << QByteArray();
    QTest::newRow("blank after") << QByteArrayList { "ULC \r\n" } << QByteArray();
    QTest::newRow("empty line") << QByteArrayList { "\r\n" } << QByteArray();
    QTest::newRow("other command") << QByteArrayList { "STOP\r\n" } << QByteArray();
    QTest::newRow("parameter write") << QByteArrayList { "PN10=1500\r\n" } << QByteArray();
    QTest::newRow("overlong line ending in ULC is dropped")
        << QByteArrayList { overlong + "ULC\r\n" } << QByteArray();
    QTest::newRow("line after an overlong one is answered")
        << QByteArrayList { half, half + "ULC\r\n", "ULC\r\n" } << defaultBlock;
}

void tst_DriveLogic::answers()
{
    QFETCH(QByteArrayList, pieces);
    QFETCH(QByteArray, expected);

    DriveLogic drive;
    QCOMPARE(lastAnswer(drive, pieces), expected);
}

void tst_DriveLogic::writes_data()
{
    QTest::addColumn<QByteArrayList>("pieces");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("decimal") << QByteArrayList { "PN10=1500\r\n" } << blockWith({ { 10, "1500" } });
    QTest::newRow("LF only") << QByteArrayList { "PN11=300\n" } << blockWith({ { 11, "300" } });
    QTest::newRow("negative") << QByteArrayList { "PN13=-5\r\n" } << blockWith({ { 13, "-5" } });
    QTest::newRow("zero") << QByteArrayList { "PN19=0\r\n" } << blockWith({ { 19, "0" } });
    QTest::newRow("leading zeros kept") << QByteArrayList { "PN14=0050\r\n" } << blockWith({ { 14, "0050" } });
    QTest::newRow("split inside the number")
        << QByteArrayList { "PN1", "0=15", "00\r", "\n" } << blockWith({ { 10, "1500" } });
    QTest::newRow("byte by byte")
        << QByteArrayList { "P", "N", "2", "3", "=", "8", "0", "\r", "\n" } << blockWith({ { 23, "80" } });
    QTest::newRow("character value") << QByteArrayList { "PN7=00121\r\n" } << blockWith({ { 7, "00121" } });
    QTest::newRow("character value with hex digits")
        << QByteArrayList { "PN47=0031A\r\n" } << blockWith({ { 47, "0031A" } });
    QTest::newRow("first parameter") << QByteArrayList { "PN1=02000\r\n" } << blockWith({ { 1, "02000" } });
    QTest::newRow("last parameter") << QByteArrayList { "PN82=01000\r\n" } << blockWith({ { 82, "01000" } });
    QTest::newRow("later write wins") << QByteArrayList { "PN7=00121\r\nPN7=00221\r\n" }
                                      << blockWith({ { 7, "00221" } });
    QTest::newRow("writes accumulate") << QByteArrayList { "PN23=300\r\nH\r\n", "PN50=01000\r\n" }
                                       << blockWith({ { 23, "300" }, { 50, "01000" } });

    const QByteArrayList malformed {
        "PN0=5",      "PN83=5",    "PN-1=5",      "PN=5",        "PN10=",        "PN10",
        "PN10=abc",   "PN10=12x",  "PN10=-",      "PN10=+5",     "PN10=1 5",     "PNx=5",
        "PN1x=5",     "pn10=5",    " PN10=5",     "PN 10=5",     "PN99999999999=5",
        "PN1=",       "PN1=00 00", "PN1=0{000",   "PN1=0}000",   "PN1=\t0000",   "PN10=1500\rX",
    };
    for (const QByteArray &line : malformed)
        QTest::addRow("malformed: %s", line.toPercentEncoding().constData())
            << QByteArrayList { line + "\r\n" } << defaultBlock;
}

void tst_DriveLogic::writes()
{
    QFETCH(QByteArrayList, pieces);
    QFETCH(QByteArray, expected);

    DriveLogic drive;
    for (const QByteArray &piece : pieces)
        QCOMPARE(QByteArray::fromStdString(drive.receive(piece.toStdString())), QByteArray());
    QCOMPARE(QByteArray::fromStdString(drive.receive("ULC\r\n")), expected);
}

QTEST_APPLESS_MAIN(tst_DriveLogic)

#include "tst_drive_logic.moc"
