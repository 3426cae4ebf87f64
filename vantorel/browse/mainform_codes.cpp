// The codes page's handlers: platform and type, search, the tree and the shown entry.
#include "frmMain.h"
#include "browse/Codes.h"
#include "shell/Browser.h"

#include "Func.h"
#include "shell/Platforms.h"
#include "shell/Reporting.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBrowser>
#include <QTreeView>

// Shows an HTML fragment in the page's browser, from memory; an empty one blanks it.
void WBLoadHTML(QTextBrowser *browser, const QString &html)
{
    // style.css is read from AppDir on every call and set before the HTML, so it applies to the
    // new page. If the file cannot be opened, an empty default stylesheet is used. CodesPage
    // builds the page from the fragment, and an empty page clears the browser.
    Guard("WBLoadHTML", [&] {
        QFile css(AppDir + QStringLiteral("style.css"));
        browser->document()->setDefaultStyleSheet(css.open(QIODevice::ReadOnly) ? QString::fromUtf8(css.readAll()) : QString());
        const QString page = CodesPage(html, AppDir);
        if (page.isEmpty())
            browser->clear();
        else
            browser->setHtml(page);
    });
}

namespace {
TCodesModel *Model(TMainForm *f)
{
    return dynamic_cast<TCodesModel *>(f->control<QTreeView>(QStringLiteral("tvGGList"))->model());
}

void ShowSelected(TMainForm *f)
{
    Guard("tvGGListChange", [&] {
        auto *tree = f->control<QTreeView>(QStringLiteral("tvGGList"));
        // A null fragment leaves the browser showing what it had. Any other fragment, even an
        // empty one, replaces it.
        const QString fragment = NodeFragment(*Model(f), tree->currentIndex());
        if (!fragment.isNull())
            WBLoadHTML(f->control<QTextBrowser>(QStringLiteral("wbGG")), fragment);
    });
}

void Fill(TMainForm *f)
{
    const int platform = SelectedPlatform(f->cbbGGPlatform);
    // Type index 1 lists secrets; every other index lists codes.
    if (f->control<QComboBox>(QStringLiteral("cbbGGType"))->currentIndex() == 1)
        f->ShowSecrets(platform);
    else
        f->ShowGG(platform);
}
} // namespace

void TMainForm::wireCodes()
{
    auto *tree = control<QTreeView>(QStringLiteral("tvGGList"));
    auto *model = new TCodesModel(tree);
    tree->setModel(model);
    tree->setHeaderHidden(true);
    tree->setUniformRowHeights(true);
    // The loader is stored on the model, which calls it with a node. LoadChildren fills that
    // node's children and reports done of total to the bar. The wait cursor is set before the
    // guarded load and restored after it.
    model->loader = [this, tree](QStandardItem *node) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        auto *bar = control<QProgressBar>(QStringLiteral("prbBarGG"));
        Guard("tvGGListExpanding", [&] {
            bar->setValue(0);
            bar->setVisible(true);
            LoadChildren(*Model(this), node, [bar](int done, int total) {
                bar->setMaximum(total);
                bar->setValue(done);
            });
        });
        bar->setValue(0);
        // After a load, the bar stays shown only while the tree is hidden, which is while
        // SetGGControls(false) is in effect during ShowGG.
        bar->setVisible(!tree->isVisible());
        QApplication::restoreOverrideCursor();
    };
    connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { ShowSelected(this); });
    connect(control<QTextBrowser>(QStringLiteral("wbGG")), &QTextBrowser::anchorClicked, this, [](const QUrl &u) { OpenInBrowser(u); });
    connect(control<QPushButton>(QStringLiteral("btnGGSearch")), &QPushButton::clicked, this, [this] { btnGGSearchClick(); });
    connect(control<QLineEdit>(QStringLiteral("edtGGSearch")), &QLineEdit::returnPressed, this, [this] { btnGGSearchClick(); });
    // activated fires only on a user choice. The search text is cleared first, so the new platform
    // is listed with an empty search text.
    connect(cbbGGPlatform, &QComboBox::activated, this, [this] {
        control<QLineEdit>(QStringLiteral("edtGGSearch"))->clear();
        Fill(this);
    });
    auto *type = control<QComboBox>(QStringLiteral("cbbGGType"));
    // currentIndexChanged also fires on programmatic changes. The secrets list (index 1) draws no
    // root decoration. The list is refilled only when a platform with an id above 0 is selected.
    connect(type, &QComboBox::currentIndexChanged, this, [this, tree](int index) {
        tree->setRootIsDecorated(index != 1);
        if (SelectedPlatform(cbbGGPlatform) > 0)
            Fill(this);
    });
}

void TMainForm::btnGGSearchClick()
{
    // A platform id of 0 or less only brings up the choose-a-system message; nothing is listed.
    if (SelectedPlatform(cbbGGPlatform) <= 0) {
        ShowMsg(QCoreApplication::translate("TMainForm", "Выберите систему"), QCoreApplication::translate("TMainForm", "Коды и секреты"), MB_ICONINFORMATION);
        return;
    }
    Fill(this);
}

// The tree and the progress bar take turns. Disabling hides the tree and shows the bar reset to 0,
// and enabling does the reverse.
void TMainForm::SetGGControls(bool enabled)
{
    control<QComboBox>(QStringLiteral("cbbGGType"))->setEnabled(enabled);
    cbbGGPlatform->setEnabled(enabled);
    control<QPushButton>(QStringLiteral("btnGGSearch"))->setEnabled(enabled);
    auto *bar = control<QProgressBar>(QStringLiteral("prbBarGG"));
    bar->setVisible(!enabled);
    if (!enabled)
        bar->setValue(0);
    control<QTreeView>(QStringLiteral("tvGGList"))->setVisible(enabled);
}

void TMainForm::ShowSecrets(int platform)
{
    Guard("ShowSecrets", [&] {
        auto *tree = control<QTreeView>(QStringLiteral("tvGGList"));
        WBLoadHTML(control<QTextBrowser>(QStringLiteral("wbGG")), QString());
        TCodesModel *m = Model(this);
        // Selection signals are blocked while the list refills, so ShowSelected does not run for
        // each intermediate row. For the same reason, the first row is shown by an explicit call.
        // The platform is kept in the tree's Tag property.
        const QSignalBlocker quiet(tree->selectionModel());
        tree->setProperty("Tag", platform);
        FillSecrets(*m, platform, control<QLineEdit>(QStringLiteral("edtGGSearch"))->text());
        if (m->rowCount() > 0) {
            tree->setCurrentIndex(m->index(0, 0));
            tree->setFocus();
            ShowSelected(this);
        }
    });
}

void TMainForm::ShowGG(int platform)
{
    // This is set only after SetGGControls(false) has run, so the controls are re-enabled only
    // when this call turned them off.
    bool controlsOff = false;
    Guard("ShowGG", [&] {
        auto *tree = control<QTreeView>(QStringLiteral("tvGGList"));
        WBLoadHTML(control<QTextBrowser>(QStringLiteral("wbGG")), QString());
        TCodesModel *m = Model(this);
        const QSignalBlocker quiet(tree->selectionModel());
        tree->setProperty("Tag", platform);
        SetGGControls(false);
        controlsOff = true;
        auto *bar = control<QProgressBar>(QStringLiteral("prbBarGG"));
        // The progress callback also calls ProcessMessages, so the bar repaints during the fill.
        // Unlike ShowSecrets, no row is selected afterwards.
        FillGG(*m, platform, control<QLineEdit>(QStringLiteral("edtGGSearch"))->text(), [bar](int done, int total) {
            bar->setMaximum(total);
            bar->setValue(done);
            ProcessMessages();
        });
    });
    if (controlsOff)
        SetGGControls(true);
}
