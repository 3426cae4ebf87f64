/*
 * Fetches box art for the checked platform boxes on a worker thread. For each checked box it reads
 * that platform's catalog rows that have a box link, skips rows whose art file already exists,
 * downloads the front picture to one temporary file and stores it as a bounded JPEG. Progress
 * reaches the window thread through the steps, and the fetched and present counts build up in the
 * object over the run.
 */
#include "metadata/CatArt.h"
#include "Func.h"
#include "catalog/Catalog.h"
#include "shell/Platforms.h"
#include "update/Http.h"

#include <QFileInfo>

TCat::TCat(QObject *window, QVector<TCatBox> boxes, QString host, JpegOptions options, TCatSteps steps)
    : boxes_(std::move(boxes)), host_(std::move(host)), options_(options), steps_(std::move(steps))
{
    // The steps run on the window's thread, so the object's affinity moves there when it was
    // created on another thread.
    if (window && window->thread() != thread())
        moveToThread(window->thread());
}

void TCat::Work()
{
    try {
        int checked = 0;
        for (const TCatBox &b : boxes_)
            checked += b.checked ? 1 : 0;
        Sync([&] { if (steps_.begin) steps_.begin(checked); });
        const QString temp = AppDir + QStringLiteral("TEMP/img.jpg");
        for (int b = 0; b < boxes_.size() && !Stopped(); ++b) {
            if (boxes_[b].checked) {
                const int id = boxes_[b].id;
                const QString code = SysCode(id);
                TSQLiteTable t = LocalDB.GetTable(
                    QStringLiteral("SELECT name,region,platform,scrlink FROM cat_temp WHERE scrlink <> '' AND platform = ")
                    + QString::number(id) + QStringLiteral(" ORDER BY platform,cname"));
                const int count = t.Count();
                // Posted rather than waited for, so the count is captured by value: the local is
                // gone by the time the window runs it.
                Post([this, count] { if (steps_.rows) steps_.rows(count); });
                for (int i = 1; !t.Eof() && !Stopped(); t.Next(), ++i) {
                    const QString name = t.FieldAsString(0);
                    const QString target = CatalogArtPath(code, SafeFileName(name), t.FieldAsString(1));
                    // Existing art is counted as present and never fetched again, so a second run
                    // only downloads what is still missing.
                    if (QFileInfo::exists(target)) {
                        ++present_;
                        continue;
                    }
                    // Waited for: a stop pressed while the window shows this row ends the run here.
                    Sync([&] { if (steps_.row) steps_.row(id, name, count, i); });
                    // For example, scrlink "abc" gives host/box/abc_front.jpg.
                    const QString url = host_ + QStringLiteral("/box/") + t.FieldAsString(3) + QStringLiteral("_front.jpg");
                    // The temporary file is overwritten for each row; a failed download or
                    // conversion adds to neither count.
                    if (GetFile(url, temp) && JPGResize(temp, target, options_))
                        ++fetched_;
                }
            }
            // Posted for every box, checked or not, with its position counted from 1, so the
            // window's progress covers the whole group.
            Post([this, b] { if (steps_.boxDone) steps_.boxDone(b + 1); });
        }
        // Also reached after a stop, with the counts so far; an exception skips it, and failed
        // runs instead.
        Sync([&] { if (steps_.finish) steps_.finish(fetched_, present_); });
    } catch (const std::exception &e) {
        const QString message = QString::fromUtf8(e.what());
        Sync([&] { if (steps_.failed) steps_.failed(message); });
    }
}
