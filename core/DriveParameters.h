#pragma once

#include "core/DialogueHost.h"
#include "core/DialogueRunner.h"
#include "core/ParameterList.h"

#include <QList>
#include <QString>

class Session;

// The drive's parameters as both front ends work with them: read from the
// drive, kept in a file, compared with a file, loaded and read back, each
// with its words written once.

// What reading the drive's parameters brought: the parameters, or, when the
// drive's answer was no list of parameters, why not.
struct ParameterRead {
    bool ok = false;
    QList<DriveParameter> parameters;
    QString problem;
    // How long the block was waited for, and how many bytes came meanwhile.
    int waitedMs = 0;
    qint64 received = 0;
};

// On the dialogue's thread: the drive's block ("ULC"), read as its
// parameters.
DialogueEnding ReadParameters(Session& session, DialogueHost& host, ParameterRead* read, int timeoutMs = 10000);
// Why a read brought no parameters: the dialogue's ending, that what came
// was no whole block, or what is wrong with the block the drive sent.
QString ParameterReadFailure(const DialogueOutcome& outcome, const ParameterRead& read);

// The parameters kept in the file at `path`, written whole or not at all.
struct ParametersSaved {
    bool ok = false;
    QString text;        // how many went where, or why they did not
    QByteArray content;  // what the file was written with
};
ParametersSaved SaveParameters(const QList<DriveParameter>& parameters, const QString& path);

// How a comparison came out: how many of the compared parameters differ.
QString ComparisonSummary(const QList<ParameterDifference>& differences, qsizetype compared);
// A download whose parameters were read back and compared.
QString VerifiedText(const QString& download, const QString& summary);

// What a read-back after a download compares of a file: the parameters the
// download writes (IsDownloadedParameter), or with `all` every one; and the
// numbers of those it leaves out, which the drive keeps as they were.
struct VerifiedParameters {
    QList<DriveParameter> compared;
    QList<int> notCompared;
};
VerifiedParameters ParametersToVerify(const QList<DriveParameter>& file, bool all);
// Said after a read-back's summary when some were left out; empty when none were.
QString NotComparedNote(const QList<int>& notCompared);
// The parameters left out, by number, in one line.
QString NotComparedLine(const QList<int>& notCompared);
