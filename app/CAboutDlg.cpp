#include "app/CAboutDlg.h"

#include "app/VersionText.h"
#include "platform/TemplateBuilder.h"
#include "resources/ControlIds.h"

#include <QLabel>
#include <QPushButton>

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    BuildFromTemplate(this, res::DialogTemplate(100));
    Control<QLabel>(this, ids::about::kVersionText)->setText(tr("KORVANT設定器, %1").arg(GetVersionText()));
    connect(Control<QPushButton>(this, ids::about::kOk), &QPushButton::clicked, this, &QDialog::accept);
}
