// The search controls and the search log.
#include "Func.h"
#include "browse/ShowFiles.h"
#include "catalog/Catalog.h"
#include "frmMain.h"
#include "shell/Platforms.h"
#include "shell/Reporting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace {
// Enter starts the search; the size box takes only digits, '<', '>' and Backspace;
// a double click opens a search box's list.
class TSearchKeys : public QObject {
public:
    TSearchKeys(TMainForm *f, QComboBox *box, bool sizeBox) : QObject(f), f_(f), box_(box), size_(sizeBox) {}
    // Return or Enter on any watched widget clicks btnSearch and is consumed. On the size box,
    // keys with no text and Backspace pass through. A key with text passes only if its first
    // character is a digit, '<', '>' or the backspace character; anything else is swallowed. A
    // double click opens box_'s popup. The size box has no box_, so it gets no popup.
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(e);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                f_->btnSearch->click();
                return true;
            }
            if (size_) {
                const QString t = k->text();
                if (t.isEmpty() || k->key() == Qt::Key_Backspace)
                    return false;
                const QChar c = t[0];
                const bool allowed = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('<')
                    || c == QLatin1Char('>') || c == QChar(8);
                return !allowed;
            }
        } else if (e->type() == QEvent::MouseButtonDblClick && box_) {
            box_->showPopup();
            return true;
        }
        return QObject::eventFilter(o, e);
    }

private:
    TMainForm *f_;
    QComboBox *box_;
    // True for the size box, whose key presses are limited to the allowed characters.
    bool size_;
};
} // namespace

void TMainForm::wireSearch()
{
    connect(btnSearch, &QPushButton::clicked, this, [this] { btnSearchClick(); });
    connect(btnClear, &QPushButton::clicked, this, [this] { btnClearClick(); });
    connect(cbbPlatform, &QComboBox::activated, this, [this] { cbbPlatformSelect(); });
    for (QComboBox *b : {cbbSearch, cbbSearch2}) {
        // NoInsert keeps Enter from adding the typed text as an item; the filter consumes Enter
        // anyway.
        b->setInsertPolicy(QComboBox::NoInsert);
        // The box holds the focus and hands keys to its edit line without that line's filters:
        // Enter is caught on the box; double clicks land on the edit line.
        auto *keys = new TSearchKeys(this, b, false);
        // One filter object serves both the box and its line edit.
        b->installEventFilter(keys);
        if (b->lineEdit())
            b->lineEdit()->installEventFilter(keys);
    }
    edtSize->installEventFilter(new TSearchKeys(this, nullptr, true));

    if (auto *b = findChild<QPushButton *>(QStringLiteral("btnCleanSearch")))
        connect(b, &QPushButton::clicked, this, [this] { btnCleanSearchClick(); });
}

void TMainForm::btnSearchClick()
{
    // Only -1 (no entry) is refused; index 0 is accepted.
    if (cbbPlatform->currentIndex() < 0) {
        ShowMsg(QCoreApplication::translate("TMainForm", "Не выбрана система"), QCoreApplication::translate("TMainForm", "Выбирите систему"), MB_ICONINFORMATION);
        return;
    }
    ShowFiles();
    // Each box is logged on its own, and only when its trimmed text is not empty. Logging happens
    // after the files are shown.
    if (Checked(this, "chkLogSearch")) {
        if (!cbbSearch->currentText().trimmed().isEmpty())
            LogSearch(cbbSearch);
        if (!cbbSearch2->currentText().trimmed().isEmpty())
            LogSearch(cbbSearch2);
    }
}

void TMainForm::LogSearch(QComboBox *box)
{
    Guard("LogSearch", [&] {
        // cbbSearch is logged as type 1 and cbbSearch2 as type 0. ShowLogSearch uses the same
        // split to refill them.
        const int type = box == cbbSearch ? 1 : 0;
        const QString term = box->currentText().trimmed();
        if (term.isEmpty())
            return;
        const int id = SelectedPlatform(cbbPlatform);
        // A term already logged for this type, matched on its lowered form, is not added again.
        // With chkLogSearchSep, the match is also limited to the current platform, so the same
        // term can then be logged once per platform.
        QString sql = QStringLiteral("SELECT txt FROM search_log WHERE type = ") + QString::number(type)
            + QStringLiteral(" AND LOWER(txt) = ") + QuotedStr(LowerAZ(term));
        if (Checked(this, "chkLogSearchSep"))
            sql += QStringLiteral(" AND platform = ") + QString::number(id);
        if (GamesDB.GetTable(sql).Count() > 0)
            return;
        // Inserting into an empty editable box makes that item current and replaces the edit text.
        // The untrimmed text is therefore saved and restored around the insert.
        const QString text = box->currentText();
        box->insertItem(0, term);
        box->setCurrentText(text);
        // The row records the platform id even when the log is not kept per platform.
        GamesDB.ExecSQL(QStringLiteral("INSERT INTO search_log(txt,type,platform)VALUES(") + QuotedStr(term)
                        + QLatin1Char(',') + QString::number(type) + QLatin1Char(',') + QString::number(id)
                        + QLatin1Char(')'));
    });
}

void TMainForm::ShowLogSearch()
{
    const QString t1 = cbbSearch->currentText(), t2 = cbbSearch2->currentText();
    cbbSearch->clear();
    cbbSearch2->clear();
    cbbSearch->setCurrentText(QString());
    cbbSearch2->setCurrentText(QString());
    Guard("ShowLogSearch", [&] {
        QString sql = QStringLiteral("SELECT txt,type FROM search_log");
        if (Checked(this, "chkLogSearchSep"))
            sql += QStringLiteral(" WHERE platform = ") + QString::number(SelectedPlatform(cbbPlatform));
        TSQLiteTable t = GamesDB.GetTable(sql);
        // Each row is inserted at index 0, so the rows read last end up at the top. Type 0 goes to
        // cbbSearch2, and any other type goes to cbbSearch.
        for (; !t.Eof(); t.Next()) {
            QComboBox *box = t.FieldAsInteger(1) == 0 ? cbbSearch2 : cbbSearch;
            box->insertItem(0, t.FieldAsString(0));
        }
    });
    // With chkClearSearch set, the boxes stay empty; otherwise the texts saved before the reload
    // come back.
    if (!Checked(this, "chkClearSearch")) {
        cbbSearch->setCurrentText(t1);
        cbbSearch2->setCurrentText(t2);
    } else {
        cbbSearch->setCurrentText(QString());
        cbbSearch2->setCurrentText(QString());
    }
}

void TMainForm::cbbPlatformSelect()
{
    SyncPl2Emu();
    if (Checked(this, "chkClearSearch")) {
        cbbSearch->setCurrentText(QString());
        cbbSearch2->setCurrentText(QString());
    }
    if (chkShowOnSel->isChecked()) {
        // With chkNoShowAllSystems, choosing entry 0 returns here, which also skips the search-log
        // reload below.
        if (Checked(this, "chkNoShowAllSystems") && cbbPlatform->currentIndex() == 0)
            return;
        ShowFiles();
    }
    // The log is reloaded on a platform change only when it is kept per platform.
    if (Checked(this, "chkLogSearch") && Checked(this, "chkLogSearchSep"))
        ShowLogSearch();
}

void TMainForm::btnClearClick()
{
    cbbYear->setCurrentIndex(0);
    cbbPublisher->setCurrentText(QString());
    cbbSearch->setCurrentText(QString());
    cbbSearch2->setCurrentText(QString());
    for (QComboBox *b : {cbbNESMapper, cbbNESPRG, cbbNESCHR})
        b->setCurrentIndex(b->count() > 0 ? 0 : -1);
    edtSize->clear();
}

void TMainForm::btnCleanSearchClick()
{
    Guard("btnCleanSearchClick", [&] {
        // The typed texts survive the clearing of the lists. The DELETE removes every logged term
        // of every type and platform.
        const QString t1 = cbbSearch->currentText(), t2 = cbbSearch2->currentText();
        cbbSearch->clear();
        cbbSearch2->clear();
        cbbSearch->setCurrentText(t1);
        cbbSearch2->setCurrentText(t2);
        GamesDB.ExecSQL(QStringLiteral("DELETE FROM search_log"));
        ShowMsg(QCoreApplication::translate("TMainForm", "Журнал поиска очищен"), QCoreApplication::translate("TMainForm", "Журнал очищен"), MB_ICONINFORMATION);
    });
}
