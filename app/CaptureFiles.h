#pragma once

#include <QObject>
#include <QString>

class QWidget;
class TerminalPanel;

// The capture files of the "檔案" menu: the receive view or the send box
// saved to a text file.
class CaptureFiles : public QObject {
    Q_OBJECT

public:
    // The menu's commands.
    static constexpr int kSaveReceiveCommand = 32773;
    static constexpr int kSaveSendCommand = 32774;

    CaptureFiles(QWidget* window, TerminalPanel& terminal);

    // Whether `id` is one of the capture files' commands, which it then
    // carries out.
    bool OnCommand(int id);

private:
    void OnSaveReceive();
    void OnSaveSend();
    void SaveText(const QString& text, const QString& filter, const QString& proposedName);

    QWidget* m_window;
    TerminalPanel& m_terminal;
};
