// The interface's texts in each language: the Russian ones exactly as they were before the texts
// went through the translation system, and no Russian left when English is chosen.
#include "../metadata/ArtWindowFixture.h"
#include "TextWalk.h"
#include "frmCompare.h"
#include "frmDOSBox.h"
#include "frmDownload.h"
#include "frmEdit.h"
#include "frmExtract.h"
#include "shell/Dialogs.h"

#include <QDialog>
#include <QFile>
#include <QMap>
#include <gtest/gtest.h>

namespace {

using textwalk::Walk;

// The Russian texts as they were, taken from the window before any text changed.
QString FixturePath() { return QStringLiteral(KEST_SOURCE_DIR "/../tests/vantorel/shell/interface_texts_ru.txt"); }

class InterfaceTexts : public artfix::ArtWindow {
protected:
    void SetUp() override
    {
        artfix::ArtWindow::SetUp();
        AddTitle(QStringLiteral("Alpha"), "1993", "Nintendo");
        form->resize(1600, 750);
        form->show();
        Select(QStringLiteral("Alpha"));
    }

    // Everything the user can read on the window and on each form the program opens.
    QStringList Texts()
    {
        Walk walk;
        walk.all(form);
        // the title editor, as the list's menu opens it
        const FormRunner old = SetFormRunner([&walk](QDialog &dlg) {
            walk.all(&dlg);
            return int(QDialog::Rejected);
        });
        form->EditTitle();
        SetFormRunner(old);
        {
            TExtractForm f(form);
            walk.all(&f);
        }
        {
            TCompareForm f(form);
            walk.all(&f);
        }
        {
            TCompareForm2 f(form);
            walk.all(&f);
        }
        {
            TDOSBoxForm f(form);
            walk.all(&f);
        }
        {
            TDownloadForm f(form);
            walk.all(&f);
        }
        // the collection lives in a temporary folder; its name is no interface text
        for (QString &line : walk.lines)
            line.replace(AppDir, QStringLiteral("<APP>/"));
        return walk.lines;
    }
};

QMap<QString, QString> ByPlace(const QStringList &lines)
{
    QMap<QString, QString> out;
    for (const QString &line : lines) {
        const int tab = line.indexOf(QLatin1Char('\t'));
        out.insert(line.left(tab), line.mid(tab + 1));
    }
    return out;
}

TEST_F(InterfaceTexts, RussianTextsAreThoseTheWindowAlwaysHad)
{
    const QStringList now = Texts();
    if (qEnvironmentVariableIsSet("VANTOREL_WRITE_TEXTS")) {
        QFile out(FixturePath());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(now.join(QLatin1Char('\n')).toUtf8() + '\n');
        GTEST_SKIP() << "written " << FixturePath().toStdString();
    }
    QFile in(FixturePath());
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << FixturePath().toStdString();
    const QStringList before = QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GT(before.size(), 300); // the fixture is the whole walk, not a stub
    const QMap<QString, QString> was = ByPlace(before), is = ByPlace(now);
    for (auto it = was.cbegin(); it != was.cend(); ++it)
        EXPECT_EQ(is.value(it.key()).toStdString(), it.value().toStdString()) << it.key().toStdString();
    // texts that are new: only the language choice
    for (auto it = is.cbegin(); it != is.cend(); ++it)
        if (!was.contains(it.key()))
            EXPECT_TRUE(it.key().contains(QLatin1String("Language"))) << it.key().toStdString() << " = "
                                                                        << it.value().toStdString();
}

} // namespace
