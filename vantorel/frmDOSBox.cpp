/*
 * The DOSBox settings dialog, built from the DOSBoxKeys table. It makes one group per run of keys
 * with the same section, one control per key named by the key's controlName, and an autoexec text
 * box. Values pass between the controls and the config file only as strings, through setValue and
 * value, which find a control by that name and act according to its widget kind. ReadDOSBoxConf
 * fills the controls from DOSBoxConfFile, WriteDOSBoxConf saves them with the autoexec text, and
 * btnDefClick puts back each key's def.
 */
#include "frmDOSBox.h"
#include "launch/DOSBoxConf.h"
#include "shell/Dialogs.h"
#include "shell/Reporting.h"
#include "shell/Widgets.h"

#include <QAction>
#include <QCheckBox>
#include <QStyle>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>

TDOSBoxForm::TDOSBoxForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DOSBoxForm"));
    setWindowTitle(tr("настройка DOSBox"));
    resize(760, 640);
    auto *v = new QVBoxLayout(this);

    auto *links = new QHBoxLayout;
    // Each tuple gives a label's object name, its caption and the page it links to.
    for (auto [name, caption, url] :
         {std::tuple{"lblLinkConf", "Dosbox.conf", "https://www.dosbox.com/wiki/Dosbox.conf"},
          std::tuple{"lblLinkCmdLine", "Command Line", "https://www.dosbox.com/wiki/Usage"},
          std::tuple{"lblLinkDosCmd", "DOS Commands", "https://www.dosbox.com/wiki/Commands"}}) {
        auto *l = new QLabel(QStringLiteral("<a href=\"%1\">%2</a>").arg(QLatin1String(url), QLatin1String(caption)));
        l->setObjectName(QLatin1String(name));
        // Clicking a link opens the page in the system browser instead of emitting a signal.
        l->setOpenExternalLinks(true);
        links->addWidget(l);
    }
    links->addStretch(1);
    v->addLayout(links);

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    auto *inner = new QWidget;
    auto *iv = new QVBoxLayout(inner);
    QGroupBox *group = nullptr;
    QFormLayout *form = nullptr;
    for (const TDOSBoxKey &k : DOSBoxKeys()) {
        // A new group starts whenever a key's section differs from the previous key's. Keys of one
        // section must therefore be adjacent in DOSBoxKeys, or that section gets a second box with
        // the same object name.
        if (!group || group->title() != k.section) {
            group = new QGroupBox(k.section);
            group->setObjectName(QStringLiteral("grp") + k.section.toUpper());
            form = new QFormLayout(group);
            iv->addWidget(group);
        }
        QWidget *w = nullptr;
        switch (k.kind) {
        case TDOSBoxKey::Bool:
            w = new QCheckBox;
            break;
        case TDOSBoxKey::Choice: {
            auto *c = new QComboBox;
            c->addItems(k.choices);
            w = c;
            break;
        }
        case TDOSBoxKey::Int: {
            auto *s = new QSpinBox;
            s->setRange(k.min, k.max);
            w = s;
            break;
        }
        case TDOSBoxKey::File:
            w = new TFileEdit(TFileEdit::File);
            break;
        case TDOSBoxKey::Folder: {
            // Folder boxes browse from the desktop, not from the DOS path they hold.
            auto *f = new QLineEdit;
            // The folder button sits inside the line edit as a trailing action, not as a separate
            // widget.
            QAction *a = f->addAction(style()->standardIcon(QStyle::SP_DirIcon), QLineEdit::TrailingPosition);
            connect(a, &QAction::triggered, f, [f] {
                const QString path =
                    AskFolder(f, QString(), QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
                if (!path.isEmpty())
                    f->setText(path);
            });
            w = f;
            break;
        }
        case TDOSBoxKey::Text:
            w = new QLineEdit;
            break;
        }
        // This name is how setValue and value later find the control with findChild. If two keys
        // shared a controlName, only one of the controls would be reached.
        w->setObjectName(k.controlName());
        auto *label = new QLabel(k.key);
        // The label's name drops the first three characters of controlName and puts "lbl" in
        // front, so "chkfullscreen" would give "lblfullscreen".
        label->setObjectName(QStringLiteral("lbl") + k.controlName().mid(3));
        label->setToolTip(k.hint);
        form->addRow(label, w);
    }
    auto *auto_ = new QGroupBox(QStringLiteral("autoexec"));
    auto *av = new QVBoxLayout(auto_);
    mmoAUTOEXEC = new QPlainTextEdit;
    mmoAUTOEXEC->setObjectName(QStringLiteral("mmoAUTOEXEC"));
    mmoAUTOEXEC->setMinimumHeight(120);
    av->addWidget(mmoAUTOEXEC);
    iv->addWidget(auto_);
    scroll->setWidget(inner);
    v->addWidget(scroll, 1);

    auto *buttons = new QHBoxLayout;
    btnDef = new QPushButton(tr("По умолчанию"));
    btnDef->setObjectName(QStringLiteral("btnDef"));
    btn1 = new QPushButton(tr("Сохранить"));
    btn1->setObjectName(QStringLiteral("btn1"));
    btnCancel = new QPushButton(tr("Отмена"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnDef);
    buttons->addStretch(1);
    buttons->addWidget(btn1);
    buttons->addWidget(btnCancel);
    v->addLayout(buttons);
    connect(btn1, &QPushButton::clicked, this, &TDOSBoxForm::btn1Click);
    connect(btnCancel, &QPushButton::clicked, this, &TDOSBoxForm::btnCancelClick);
    connect(btnDef, &QPushButton::clicked, this, &TDOSBoxForm::btnDefClick);
}

void TDOSBoxForm::setValue(const QString &control, const QString &value)
{
    // The lookup is recursive, so it reaches controls inside the scroll area. An unknown name
    // yields null, every cast fails, and nothing changes.
    QWidget *w = findChild<QWidget *>(control);
    if (auto *c = qobject_cast<QCheckBox *>(w))
        c->setChecked(value == QLatin1String("true"));
    else if (auto *b = qobject_cast<QComboBox *>(w))
        b->setCurrentIndex(b->findText(value, Qt::MatchExactly)); // -1: nothing selected
    else if (auto *s = qobject_cast<QSpinBox *>(w))
        s->setValue(value.trimmed().toInt());
    else if (auto *e = qobject_cast<QLineEdit *>(w))
        e->setText(value);
}

QString TDOSBoxForm::value(const QString &control) const
{
    QWidget *w = findChild<QWidget *>(control);
    if (auto *c = qobject_cast<QCheckBox *>(w))
        return c->isChecked() ? QStringLiteral("true") : QStringLiteral("false");
    if (auto *b = qobject_cast<QComboBox *>(w))
        return b->currentIndex() < 0 ? QString() : b->currentText();
    if (auto *s = qobject_cast<QSpinBox *>(w))
        return QString::number(s->value());
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    return QString();
}

void TDOSBoxForm::ReadDOSBoxConf()
{
    Guard("ReadDOSBoxConf", [&] {
        const QString file = DOSBoxConfFile();
        // A key absent from the file gets an empty string. That leaves a Bool unchecked, a Choice
        // unselected, an Int at 0 clamped into its range, and a text empty.
        const QHash<QString, QString> values = ReadDOSBoxValues(file);
        for (const TDOSBoxKey &k : DOSBoxKeys())
            setValue(k.controlName(), values.value(k.controlName()));
        mmoAUTOEXEC->setPlainText(ReadAutoexec(file));
    });
}

void TDOSBoxForm::WriteDOSBoxConf()
{
    Guard("WriteDOSBoxConf", [&] {
        QHash<QString, QString> values;
        for (const TDOSBoxKey &k : DOSBoxKeys())
            values.insert(k.controlName(), value(k.controlName()));
        WriteDOSBoxValues(DOSBoxConfFile(), values, mmoAUTOEXEC->toPlainText());
    });
}

void TDOSBoxForm::btn1Click()
{
    // The write comes before accept, so the controls are still there to read.
    WriteDOSBoxConf();
    accept();
}

void TDOSBoxForm::btnCancelClick()
{
    reject();
}

void TDOSBoxForm::btnDefClick()
{
    // Only the controls change: the autoexec text is left as it is, and nothing reaches the file
    // until Save.
    for (const TDOSBoxKey &k : DOSBoxKeys())
        setValue(k.controlName(), k.def);
}
