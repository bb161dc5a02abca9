#pragma once

#include <QObject>
#include <QString>

class QWidget;

// The maker's documents that the menu opens (see DocumentPath), handed to
// the desktop, and its sample programs, one chosen and opened as text.
class Documents : public QObject {
    Q_OBJECT

public:
    static constexpr int kSampleProgramsCommand = 32823;

    explicit Documents(QWidget* window);

    // Whether `id` is a document's command or the sample programs', which it
    // then carries out.
    bool OnCommand(int id);

private:
    void OpenDocument(const QString& relativePath);
    void OnSamplePrograms();

    QWidget* m_window;
};
