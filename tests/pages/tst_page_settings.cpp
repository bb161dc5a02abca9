#include "core/PageSettings.h"
#include "platform/ProgramTranslation.h"
#include "platform/TemplateBuilder.h"
#include "resources/DialogTemplate.h"

#include <QtTest>

Q_DECLARE_METATYPE(Language)

// The parameter pages' settings as the core names them: each name is the
// caption its page shows beside the setting's edit, in either language, so
// that a comparison names a parameter as the user sees it.
class TestPageSettings : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { InstallProgramTranslation(Language::Chinese, {}); }

    void eachNameIsItsPagesCaption_data()
    {
        QTest::addColumn<Language>("language");
        QTest::addColumn<int>("templateId");
        QTest::addColumn<int>("edit");
        QTest::addColumn<QByteArray>("name");
        for (const auto& [language, code] : {std::pair{Language::Chinese, "zh"}, std::pair{Language::English, "en"}}) {
            for (const auto& [templateId, settings] :
                 {std::pair{105, ParameterPageSettings()}, std::pair{108, ParameterPage2Settings()}}) {
                for (const PageSetting& setting : settings)
                    QTest::addRow("%s %d: %d", code, templateId, setting.edit)
                        << language << templateId << setting.edit << QByteArray(setting.name);
            }
        }
    }
    void eachNameIsItsPagesCaption()
    {
        QFETCH(Language, language);
        QFETCH(int, templateId);
        QFETCH(int, edit);
        QFETCH(QByteArray, name);
        QVERIFY(InstallProgramTranslation(language, TranslationFolders(QCoreApplication::applicationDirPath())));
        const res::Dialog& dialog = res::DialogTemplate(templateId);
        const auto control = std::find_if(dialog.controls.begin(), dialog.controls.end(),
                                          [edit](const res::Control& c) { return c.id == edit; });
        QVERIFY(control != dialog.controls.end());
        QVERIFY(std::next(control) != dialog.controls.end());
        QCOMPARE(std::next(control)->kind, res::Kind::Label);
        QCOMPARE(TemplateText(templateId, std::next(control)->text).trimmed(),
                 QCoreApplication::translate("PageSettings", name.constData()));
    }

    // Every edit of the two pages is in the table once.
    void everyEditOfThePagesIsThere()
    {
        for (const auto& [templateId, settings] :
             {std::pair{105, ParameterPageSettings()}, std::pair{108, ParameterPage2Settings()}}) {
            QList<int> edits;
            for (const res::Control& control : res::DialogTemplate(templateId).controls) {
                if (control.kind == res::Kind::Edit)
                    edits << control.id;
            }
            QList<int> named;
            for (const PageSetting& setting : settings)
                named << setting.edit;
            std::sort(edits.begin(), edits.end());
            std::sort(named.begin(), named.end());
            QCOMPARE(named, edits);
        }
    }
};

QTEST_GUILESS_MAIN(TestPageSettings)
#include "tst_page_settings.moc"
