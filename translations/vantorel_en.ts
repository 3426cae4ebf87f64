<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ru">
<context>
    <name>Archive</name>
    <message>
        <source>без подробностей</source>
        <translation>no details</translation>
    </message>
    <message>
        <source>Недостаточно памяти</source>
        <translation>Out of memory</translation>
    </message>
    <message>
        <source>Не удалось открыть архив %1: файл повреждён или это не архив 7z, zip или rar (%2)</source>
        <translation>Could not open the archive %1: the file is damaged or not a 7z, zip or rar archive (%2)</translation>
    </message>
    <message>
        <source>не удалось создать папку %1: %2</source>
        <translation>could not create the folder %1: %2</translation>
    </message>
    <message>
        <source>папка %1 - ссылка за пределы папки назначения</source>
        <translation>the folder %1 is a link outside the target folder</translation>
    </message>
    <message>
        <source>%1 - не папка</source>
        <translation>%1 is not a folder</translation>
    </message>
    <message>
        <source>Не удалось прочитать архив %1: архив повреждён (%2)</source>
        <translation>Could not read the archive %1: the archive is damaged (%2)</translation>
    </message>
    <message>
        <source>%1 (ссылка на %2)</source>
        <translation>%1 (link to %2)</translation>
    </message>
    <message>
        <source>Не удалось создать папку %1</source>
        <translation>Could not create the folder %1</translation>
    </message>
    <message>
        <source>Не удалось определить папку %1</source>
        <translation>Could not resolve the folder %1</translation>
    </message>
    <message>
        <source>Архив %1 изменился во время чтения</source>
        <translation>The archive %1 changed while it was read</translation>
    </message>
    <message>
        <source>Не удалось записать %1</source>
        <translation>Could not write %1</translation>
    </message>
    <message>
        <source>Не удалось создать ссылку %1: %2</source>
        <translation>Could not create the link %1: %2</translation>
    </message>
    <message>
        <source>%1 (не файл)</source>
        <translation>%1 (not a file)</translation>
    </message>
    <message>
        <source>Не удалось записать %1: есть папка с таким именем</source>
        <translation>Could not write %1: a folder of that name exists</translation>
    </message>
    <message>
        <source>Не удалось записать %1: %2</source>
        <translation>Could not write %1: %2</translation>
    </message>
    <message>
        <source>Файл %1 в архиве %2 повреждён: контрольная сумма не совпадает, файл не извлечён. Замените архив исправным (%3)</source>
        <translation>The file %1 in the archive %2 is damaged: its checksum does not match, it was not extracted. Replace the archive with a good one (%3)</translation>
    </message>
    <message>
        <source>Не удалось извлечь файл %1 из архива %2: архив повреждён (%3)</source>
        <translation>Could not extract the file %1 from the archive %2: the archive is damaged (%3)</translation>
    </message>
</context>
<context>
    <name>ArtCodec</name>
    <message>
        <source>картинка слишком велика: %1 × %2 точек, выберите картинку меньшего размера</source>
        <translation>the picture is too large: %1 × %2 pixels, choose a smaller one</translation>
    </message>
    <message>
        <source>не удалось прочитать файл %1 (%2)</source>
        <translation>could not read the file %1 (%2)</translation>
    </message>
    <message>
        <source>файл слишком велик для картинки: %1 байт</source>
        <translation>the file is too large for a picture: %1 bytes</translation>
    </message>
    <message>
        <source>картинка JPEG повреждена (%1)</source>
        <translation>the JPEG picture is damaged (%1)</translation>
    </message>
    <message>
        <source>файл не является картинкой JPEG, PNG или GIF</source>
        <translation>the file is not a JPEG, PNG or GIF picture</translation>
    </message>
    <message>
        <source>картинка повреждена (%1)</source>
        <translation>the picture is damaged (%1)</translation>
    </message>
    <message>
        <source>не хватает памяти для картинки</source>
        <translation>not enough memory for the picture</translation>
    </message>
</context>
<context>
    <name>ArtView</name>
    <message>
        <source>не удалось удалить %1</source>
        <translation>could not delete %1</translation>
    </message>
    <message>
        <source>неверный id: %1</source>
        <translation>invalid id: %1</translation>
    </message>
</context>
<context>
    <name>Artwork</name>
    <message>
        <source>не удалось записать файл %1 (%2)</source>
        <translation>could not write the file %1 (%2)</translation>
    </message>
    <message>
        <source>не удалось сжать картинку в JPEG</source>
        <translation>could not compress the picture to JPEG</translation>
    </message>
    <message>
        <source>не удалось прочитать файл %1 (%2)</source>
        <translation>could not read the file %1 (%2)</translation>
    </message>
    <message>
        <source>файл не является картинкой JPEG, PNG или GIF</source>
        <translation>the file is not a JPEG, PNG or GIF picture</translation>
    </message>
    <message>
        <source>не хватает памяти для уменьшения картинки</source>
        <translation>not enough memory to shrink the picture</translation>
    </message>
</context>
<context>
    <name>AuxLists</name>
    <message>
        <source>Нет платформы %1</source>
        <translation>No platform %1</translation>
    </message>
    <message>
        <source>Не удалось открыть файл &quot;%1&quot;. %2</source>
        <translation type="vanished">Could not open the file &quot;%1&quot;. %2</translation>
    </message>
    <message>
        <source>%1: ошибка в строке %2, столбце %3: %4</source>
        <translation type="vanished">%1: error at line %2, column %3: %4</translation>
    </message>
</context>
<context>
    <name>CatalogRows</name>
    <message>
        <source>Запрос к базе данных не выполнен (%1) [%2]</source>
        <translation>Database query failed (%1) [%2]</translation>
    </message>
    <message>
        <source>База данных не открыта</source>
        <translation>The database is not open</translation>
    </message>
    <message>
        <source>Запрос каталога должен вернуть %1 столбцов</source>
        <translation>The catalog query must return %1 columns</translation>
    </message>
</context>
<context>
    <name>CheatImport</name>
    <message>
        <source>Папка не найдена: %1</source>
        <translation>Folder not found: %1</translation>
    </message>
</context>
<context>
    <name>CmpText</name>
    <message>
        <source>незакрытая кавычка</source>
        <translation>unclosed quote</translation>
    </message>
    <message>
        <source>слишком глубокая вложенность</source>
        <translation>nesting too deep</translation>
    </message>
    <message>
        <source>нет закрывающей скобки блока &quot;%1&quot;</source>
        <translation>no closing bracket for the block &quot;%1&quot;</translation>
    </message>
    <message>
        <source>ожидалось имя поля</source>
        <translation>a field name was expected</translation>
    </message>
    <message>
        <source>нет значения поля &quot;%1&quot;</source>
        <translation>no value for the field &quot;%1&quot;</translation>
    </message>
    <message>
        <source>ожидалось имя блока</source>
        <translation>a block name was expected</translation>
    </message>
    <message>
        <source>после &quot;%1&quot; ожидалась &quot;(&quot;</source>
        <translation>&quot;(&quot; was expected after &quot;%1&quot;</translation>
    </message>
</context>
<context>
    <name>Codes</name>
    <message>
        <source>Все</source>
        <translation>All</translation>
    </message>
    <message>
        <source>Память (адрес:значение)</source>
        <translation>Memory (address:value)</translation>
    </message>
</context>
<context>
    <name>DOSBoxConf</name>
    <message>
        <source>не удалось открыть %1: %2</source>
        <translation>could not open %1: %2</translation>
    </message>
    <message>
        <source>не удалось записать %1</source>
        <translation>could not write %1</translation>
    </message>
    <message>
        <source>не удалось записать %1: %2</source>
        <translation>could not write %1: %2</translation>
    </message>
</context>
<context>
    <name>DatCheck</name>
    <message>
        <source>%1: ни один DAT не прочитан</source>
        <translation>%1: no DAT could be read</translation>
    </message>
    <message>
        <source>%1: проверено %2, другое имя %3, плохой дамп %4, частично %5, неизвестно %6, нет в коллекции %7</source>
        <translation>%1: verified %2, other name %3, bad dump %4, partial %5, unknown %6, missing from the collection %7</translation>
    </message>
    <message>
        <source>Не прочитан %1</source>
        <translation>Could not read %1</translation>
    </message>
    <message>
        <source>Отчёт: %1</source>
        <translation>Report: %1</translation>
    </message>
    <message>
        <source>Проверка остановлена</source>
        <translation>Verify stopped</translation>
    </message>
    <message>
        <source>Проверено по DAT: %1%2</source>
        <translation>Verified by DAT: %1%2</translation>
    </message>
    <message>
        <source>Проверено, в DAT называется: %1%2</source>
        <translation>Verified, named in the DAT: %1%2</translation>
    </message>
    <message>
        <source>Плохой дамп: %1%2</source>
        <translation>Bad dump: %1%2</translation>
    </message>
    <message>
        <source>Частично совпадает с: %1%2</source>
        <translation>Partial match with: %1%2</translation>
    </message>
    <message>
        <source>Нет в DAT</source>
        <translation>Not in DAT</translation>
    </message>
    <message>
        <source>Все</source>
        <translation>All</translation>
    </message>
    <message>
        <source>Проверено</source>
        <translation>Verified</translation>
    </message>
    <message>
        <source>Другое имя</source>
        <translation>Other name</translation>
    </message>
    <message>
        <source>Плохой дамп</source>
        <translation>Bad dump</translation>
    </message>
    <message>
        <source>Частично</source>
        <translation>Partial</translation>
    </message>
    <message>
        <source>Неизвестно</source>
        <translation>Unknown</translation>
    </message>
    <message>
        <source>Не проверено</source>
        <translation>Not verified</translation>
    </message>
    <message>
        <source>DAT:</source>
        <translation>DAT:</translation>
    </message>
    <message>
        <source>Состояние по последней проверке по DAT</source>
        <translation>State after the last DAT verify</translation>
    </message>
    <message>
        <source>Проверка по DAT</source>
        <translation>Verify by DAT</translation>
    </message>
</context>
<context>
    <name>DatRename</name>
    <message>
        <source>Журнал %1 не создан: %2</source>
        <translation>Log %1 not created: %2</translation>
    </message>
    <message>
        <source>%1: не переименован в «%2»: %3</source>
        <translation>%1: not renamed to &quot;%2&quot;: %3</translation>
    </message>
    <message>
        <source>такое имя файла невозможно</source>
        <translation>no file can have that name</translation>
    </message>
    <message>
        <source>файл с таким именем уже есть</source>
        <translation>a file of that name already exists</translation>
    </message>
    <message>
        <source>%1 не возвращён к имени %2: %3</source>
        <translation>%1 not renamed back to %2: %3</translation>
    </message>
    <message>
        <source>Журнал %1 не прочитан: %2</source>
        <translation>Log %1 could not be read: %2</translation>
    </message>
    <message>
        <source>%1, строка %2: непонятная запись</source>
        <translation>%1, line %2: entry not understood</translation>
    </message>
    <message>
        <source>%1: это не журнал переименования по DAT</source>
        <translation>%1: not a DAT rename log</translation>
    </message>
    <message>
        <source>Журнал %1 не открыт для записи: %2</source>
        <translation>Log %1 could not be opened for writing: %2</translation>
    </message>
    <message>
        <source>Картинка %1 не возвращена к имени %2: %3</source>
        <translation>Picture %1 not renamed back to %2: %3</translation>
    </message>
    <message>
        <source>картинки с таким именем уже есть</source>
        <translation>pictures of that name already exist</translation>
    </message>
    <message>
        <source>имя картинки невозможно записать в журнал</source>
        <translation>the picture&apos;s name cannot be written to the log</translation>
    </message>
</context>
<context>
    <name>Duplicates</name>
    <message>
        <source>MD5 недоступен</source>
        <translation>MD5 is not available</translation>
    </message>
    <message>
        <source>Не удалось прочитать файл %1</source>
        <translation>Could not read the file %1</translation>
    </message>
</context>
<context>
    <name>Emulators</name>
    <message>
        <source>Недопустимое имя эмулятора: %1</source>
        <translation>Invalid emulator name: %1</translation>
    </message>
    <message>
        <source>Эмулятор %1 не установлен: архив %2 отклонён целиком, в нём есть файлы, которые оказались бы вне папки эмулятора: %3</source>
        <translation>Emulator %1 not installed: the archive %2 was refused as a whole, it holds files that would land outside the emulator&apos;s folder: %3</translation>
    </message>
    <message>
        <source>Не удалось создать папку %1</source>
        <translation>Could not create the folder %1</translation>
    </message>
    <message>
        <source>Не удалось заменить %1</source>
        <translation>Could not replace %1</translation>
    </message>
    <message>
        <source>Не удалось установить %1</source>
        <translation>Could not install %1</translation>
    </message>
</context>
<context>
    <name>Export</name>
    <message>
        <source>не удалось создать папку %1</source>
        <translation>could not create the folder %1</translation>
    </message>
    <message>
        <source>нет папки %1</source>
        <translation>no folder %1</translation>
    </message>
    <message>
        <source>путь %1 ведёт за пределы папки экспорта</source>
        <translation>the path %1 leads outside the export folder</translation>
    </message>
    <message>
        <source>%1 не записан: %2</source>
        <translation>%1 not written: %2</translation>
    </message>
    <message>
        <source>%1 не читается: %2</source>
        <translation>%1 cannot be read: %2</translation>
    </message>
    <message>
        <source>корневой элемент не gameList</source>
        <translation>the root element is not gameList</translation>
    </message>
    <message>
        <source>строка %1: %2</source>
        <translation>line %1: %2</translation>
    </message>
    <message>
        <source>%1: в ES-DE такой системы нет, пропущена</source>
        <translation>%1: ES-DE has no such system, skipped</translation>
    </message>
    <message>
        <source>%1: «%2» — имя не годится для имени файла, пропущено</source>
        <translation>%1: &quot;%2&quot; cannot be a file name, skipped</translation>
    </message>
    <message>
        <source>%1: «%2» — нет архива %3, пропущено</source>
        <translation>%1: &quot;%2&quot; has no archive %3, skipped</translation>
    </message>
    <message>
        <source>%1: «%2» — в папке игры нет файла для запуска, пропущено</source>
        <translation>%1: &quot;%2&quot; has no file to start in its folder, skipped</translation>
    </message>
    <message>
        <source>ссылка %1 не заменена</source>
        <translation>link %1 not replaced</translation>
    </message>
    <message>
        <source>%1: %2 уже есть и не ссылка, оставлен как есть</source>
        <translation>%1: %2 already exists and is not a link, left as it is</translation>
    </message>
    <message>
        <source>ссылка %1 не создана</source>
        <translation>link %1 not created</translation>
    </message>
    <message>
        <source>%1: картинка %2 не прочитана</source>
        <translation>%1: picture %2 could not be read</translation>
    </message>
    <message>
        <source>%1: картинка %2 не прочитана: %3</source>
        <translation>%1: picture %2 could not be read: %3</translation>
    </message>
    <message>
        <source>%1: %2 не прочитан (%3), оставлен как есть</source>
        <translation>%1: %2 could not be read (%3), left as it is</translation>
    </message>
    <message>
        <source>%1: ES-DE «%2», игр: %3, папка игр: %4</source>
        <translation>%1: ES-DE &quot;%2&quot;, games: %3, games folder: %4</translation>
    </message>
    <message>
        <source>%1: ES-DE: %2 игр из другой папки коллекции не вошли в список (выберите копирование или ссылки)</source>
        <translation>%1: ES-DE: %2 games from another collection folder are not in the list (choose copying or links)</translation>
    </message>
    <message>
        <source>%1: RetroArch «%2», игр: %3</source>
        <translation>%1: RetroArch &quot;%2&quot;, games: %3</translation>
    </message>
    <message>
        <source>Экспорт остановлен</source>
        <translation>Export stopped</translation>
    </message>
</context>
<context>
    <name>Extract</name>
    <message>
        <source>Из архива %1 не извлечены файлы, которые оказались бы вне папки %2 или не являются обычными файлами: %3</source>
        <translation>Files of the archive %1 that would land outside the folder %2 or are not plain files were not extracted: %3</translation>
    </message>
    <message>
        <source>Файл не найден</source>
        <translation>File not found</translation>
    </message>
    <message>
        <source>Превышена длинаа имени файла: <byte value="xd"/>
%1<byte value="xd"/>
%2, не более 260</source>
        <translation>File name too long: <byte value="xd"/>
%1<byte value="xd"/>
%2, at most 260</translation>
    </message>
    <message>
        <source>Превышена длина %1</source>
        <translation>Name too long: %1</translation>
    </message>
    <message>
        <source>Не удалось переместить %1 в %2: %3</source>
        <translation>Could not move %1 to %2: %3</translation>
    </message>
    <message>
        <source>Не удалось создать папку %1</source>
        <translation>Could not create the folder %1</translation>
    </message>
    <message>
        <source>Программа 7-Zip (7zz) не найдена ни в %1, ни в PATH</source>
        <translation>The 7-Zip program (7zz) was found neither in %1 nor on the PATH</translation>
    </message>
    <message>
        <source>Файл не найден:<byte value="xd"/>
%1</source>
        <translation>File not found:<byte value="xd"/>
%1</translation>
    </message>
    <message>
        <source>Папка не найдена:<byte value="xd"/>
%1</source>
        <translation>Folder not found:<byte value="xd"/>
%1</translation>
    </message>
</context>
<context>
    <name>FileOps</name>
    <message>
        <source>Не удалось прочитать %1: %2</source>
        <translation>Could not read %1: %2</translation>
    </message>
    <message>
        <source>Не удалось записать %1: %2</source>
        <translation>Could not write %1: %2</translation>
    </message>
    <message>
        <source>Не удалось создать %1: %2</source>
        <translation>Could not create %1: %2</translation>
    </message>
    <message>
        <source>Не удалось скопировать %1 в %2</source>
        <translation>Could not copy %1 to %2</translation>
    </message>
    <message>
        <source>Не удалось переместить %1 в %2: %3</source>
        <translation>Could not move %1 to %2: %3</translation>
    </message>
    <message>
        <source>%1 скопирован в %2, но удалить исходный файл не удалось</source>
        <translation>%1 was copied to %2, but the original could not be deleted</translation>
    </message>
    <message>
        <source>Не удалось переместить %1 в %2</source>
        <translation>Could not move %1 to %2</translation>
    </message>
    <message>
        <source>Не удалось скопировать %1 в %2: размеры не совпадают</source>
        <translation>Could not copy %1 to %2: the sizes differ</translation>
    </message>
    <message>
        <source>%1 скопирован в %2, но удалить исходный файл не удалось: %3</source>
        <translation>%1 was copied to %2, but the original could not be deleted: %3</translation>
    </message>
    <message>
        <source>Папка не найдена: %1</source>
        <translation>Folder not found: %1</translation>
    </message>
    <message>
        <source>Нельзя скопировать %1 в саму себя</source>
        <translation>%1 cannot be copied into itself</translation>
    </message>
    <message>
        <source>Не удалось создать %1</source>
        <translation>Could not create %1</translation>
    </message>
    <message>
        <source>Не удалось создать папку %1: есть файл с таким именем</source>
        <translation>Could not create the folder %1: a file of that name exists</translation>
    </message>
    <message>
        <source>Не удалось скопировать %1: %2 — папка</source>
        <translation>Could not copy %1: %2 is a folder</translation>
    </message>
    <message>
        <source>Не удалось создать ссылку %1</source>
        <translation>Could not create the link %1</translation>
    </message>
    <message>
        <source>Файл уже существует:<byte value="xd"/>
%1<byte value="xd"/>
Заменить его?</source>
        <translation>The file already exists:<byte value="xd"/>
%1<byte value="xd"/>
Replace it?</translation>
    </message>
    <message>
        <source>Копирование</source>
        <translation>Copying</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Не удалось удалить %1: %2</source>
        <translation>Could not delete %1: %2</translation>
    </message>
    <message>
        <source>Файл не найден</source>
        <translation>File not found</translation>
    </message>
    <message>
        <source>Не удалось запустить %1: %2</source>
        <translation>Could not start %1: %2</translation>
    </message>
    <message>
        <source>Файл не найден: %1</source>
        <translation>File not found: %1</translation>
    </message>
    <message>
        <source>Не удалось открыть %1</source>
        <translation>Could not open %1</translation>
    </message>
    <message>
        <source>%1 завершился аварийно</source>
        <translation>%1 crashed</translation>
    </message>
</context>
<context>
    <name>Http</name>
    <message>
        <source>Сервер не отдал файл %1<byte value="xd"/>
Проверьте адрес сервера в настройках (раздел hosts) или повторите попытку позже. (%2)</source>
        <translation>The server did not send the file %1<byte value="xd"/>
Check the server address in the settings (section hosts) or try again later. (%2)</translation>
    </message>
    <message>
        <source>Не удалось создать файл %1: %2</source>
        <translation>Could not create the file %1: %2</translation>
    </message>
    <message>
        <source>Ошибка записи в файл %1: %2</source>
        <translation>Error writing the file %1: %2</translation>
    </message>
    <message>
        <source>Неверный адрес: %1</source>
        <translation>Invalid address: %1</translation>
    </message>
    <message>
        <source>Загрузка уже идёт, новая не начата: %1</source>
        <translation>A download is already running, a new one was not started: %1</translation>
    </message>
    <message>
        <source>Сервер не прислал данных за %1 с, загрузка прервана: %2</source>
        <translation>The server sent no data for %1 s, download aborted: %2</translation>
    </message>
    <message>
        <source>Загрузка не закончилась за %1 с и прервана: %2</source>
        <translation>The download did not finish within %1 s and was aborted: %2</translation>
    </message>
    <message>
        <source>Загрузка остановлена: %1</source>
        <translation>Download stopped: %1</translation>
    </message>
    <message>
        <source>Ответ сервера больше допустимых %1 байт, загрузка прервана: %2</source>
        <translation>The server&apos;s answer is larger than the allowed %1 bytes, download aborted: %2</translation>
    </message>
    <message>
        <source>Слишком много перенаправлений: %1</source>
        <translation>Too many redirects: %1</translation>
    </message>
    <message>
        <source>Неверное перенаправление на %1: %2</source>
        <translation>Invalid redirect to %1: %2</translation>
    </message>
    <message>
        <source>Передача оборвалась: получено %1 из %2 байт: %3</source>
        <translation>The transfer broke off: %1 of %2 bytes received: %3</translation>
    </message>
</context>
<context>
    <name>IniFile</name>
    <message>
        <source>Не удалось прочитать %1: %2</source>
        <translation>Could not read %1: %2</translation>
    </message>
    <message>
        <source>Не удалось записать %1: %2</source>
        <translation>Could not write %1: %2</translation>
    </message>
</context>
<context>
    <name>KestConfig</name>
    <message>
        <source>Файл не найден: %1</source>
        <translation>File not found: %1</translation>
    </message>
    <message>
        <source>Не удалось прочитать %1: %2</source>
        <translation>Could not read %1: %2</translation>
    </message>
    <message>
        <source>Имя файла %1 содержит управляющий символ</source>
        <translation>The file name %1 contains a control character</translation>
    </message>
    <message>
        <source>DAT файл не указан</source>
        <translation>No DAT file given</translation>
    </message>
    <message>
        <source>Имя файла %1 слишком длинное для %2</source>
        <translation>The file name %1 is too long for %2</translation>
    </message>
    <message>
        <source>Не удалось записать %1: %2</source>
        <translation>Could not write %1: %2</translation>
    </message>
</context>
<context>
    <name>KestTools</name>
    <message>
        <source>Не найдено файлов: %1</source>
        <translation>No files found: %1</translation>
    </message>
    <message>
        <source>Kest%1 - работает</source>
        <translation>Kest%1 - running</translation>
    </message>
    <message>
        <source> Обработано файлов: %1</source>
        <translation> Files processed: %1</translation>
    </message>
    <message>
        <source> Аудитор работал со встроенным тестовым списком: образы настоящей коллекции им не опознаются. Укажите список известных образов кнопкой «DAT...».</source>
        <translation> The auditor used its built-in test list: it cannot identify the images of a real collection. Choose a list of known images with the «DAT...» button.</translation>
    </message>
    <message>
        <source>ПРОЦЕСС ПРЕРВАН ПОЛЬЗОВАТЕЛЕМ</source>
        <translation>STOPPED BY THE USER</translation>
    </message>
    <message>
        <source>Сопоставление файлов</source>
        <translation>Matching files</translation>
    </message>
    <message>
        <source>Создается архив</source>
        <translation>Creating archive</translation>
    </message>
    <message>
        <source> Набор с недопустимым именем пропущен: %1</source>
        <translation> Set with an invalid name skipped: %1</translation>
    </message>
    <message>
        <source> Создано архивов: %1</source>
        <translation> Archives created: %1</translation>
    </message>
    <message>
        <source> Не упакованы другие копии тех же образов (остались в %1): %2</source>
        <translation> Other copies of the same images not packed (left in %1): %2</translation>
    </message>
    <message>
        <source> Не удалось подготовить для %1: %2</source>
        <translation> Could not prepare for %1: %2</translation>
    </message>
    <message>
        <source> Ошибка 7z (код %1): %2%3</source>
        <translation> 7z error (code %1): %2%3</translation>
    </message>
    <message>
        <source> Файлы остались в %1: %2</source>
        <translation> Files left in %1: %2</translation>
    </message>
</context>
<context>
    <name>Launch</name>
    <message>
        <source>Файл не найден</source>
        <translation>File not found</translation>
    </message>
    <message>
        <source>Не удалось запустить %1: %2</source>
        <translation>Could not start %1: %2</translation>
    </message>
    <message>
        <source>Не найдена программа виртуального привода</source>
        <translation>The virtual drive program was not found</translation>
    </message>
    <message>
        <source>Не найден</source>
        <translation>Not found</translation>
    </message>
    <message>
        <source>Запуск %1: [%2] %3</source>
        <translation>Starting %1: [%2] %3</translation>
    </message>
    <message>
        <source>Не найден эмулятор: <byte value="xd"/>
%1<byte value="xd"/>
Возможно он был удален или еще не установлен.<byte value="xd"/>
Воспользуйтесь закладкой &quot;Эмуляторы&quot;, для установки эмулятора.</source>
        <translation>Emulator not found: <byte value="xd"/>
%1<byte value="xd"/>
It may have been removed or not installed yet.<byte value="xd"/>
Install one on the &quot;Emulators&quot; page.</translation>
    </message>
    <message>
        <source>Не найден эмулятор</source>
        <translation>Emulator not found</translation>
    </message>
    <message>
        <source>Шаг «%1» сценария клавиш: после T нужна пауза целым числом десятых долей секунды</source>
        <translation>Key script step &quot;%1&quot;: T must be followed by a pause in whole tenths of a second</translation>
    </message>
    <message>
        <source>OpenInTextEditor: не удалось открыть %1</source>
        <translation>OpenInTextEditor: could not open %1</translation>
    </message>
</context>
<context>
    <name>Maintenance</name>
    <message>
        <source>Неверный %1: %2</source>
        <translation>Invalid %1: %2</translation>
    </message>
    <message>
        <source>Шаг 1: добавлено записей: %1</source>
        <translation>Step 1: records added: %1</translation>
    </message>
    <message>
        <source>Шаг %1: дополнено записей: %2 &gt; год: %3</source>
        <translation>Step %1: records completed: %2 &gt; year: %3</translation>
    </message>
    <message>
        <source>Шаг %1: дополнено записей: %2 &gt; издатель: %3</source>
        <translation>Step %1: records completed: %2 &gt; publisher: %3</translation>
    </message>
    <message>
        <source>Добавлено записей - %1<byte value="xd"/>
Обновлено записей: <byte value="xd"/>
Y: %2<byte value="xd"/>
P: %3</source>
        <translation>Records added - %1<byte value="xd"/>
Records updated: <byte value="xd"/>
Y: %2<byte value="xd"/>
P: %3</translation>
    </message>
</context>
<context>
    <name>Mame</name>
    <message>
        <source>Ошибка в строке %1, столбце %2: %3</source>
        <translation>Error at line %1, column %2: %3</translation>
    </message>
    <message>
        <source>в файле нет списка</source>
        <translation>the file holds no list</translation>
    </message>
    <message>
        <source>Не удалось открыть файл &quot;%1&quot;. %2</source>
        <translation>Could not open the file &quot;%1&quot;. %2</translation>
    </message>
    <message>
        <source>Синхронизация MAME (шаг1): %1% <byte value="xd"/>
%2</source>
        <translation>MAME sync (step 1): %1% <byte value="xd"/>
%2</translation>
    </message>
    <message>
        <source>Синхронизация MAME (шаг2): %1% <byte value="xd"/>
%2</source>
        <translation>MAME sync (step 2): %1% <byte value="xd"/>
%2</translation>
    </message>
</context>
<context>
    <name>MetaImport</name>
    <message>
        <source>Не удалось открыть файл &quot;%1&quot;. %2</source>
        <translation>Could not open the file &quot;%1&quot;. %2</translation>
    </message>
    <message>
        <source>%1: ошибка в строке %2, столбце %3: %4</source>
        <translation>%1: error at line %2, column %3: %4</translation>
    </message>
    <message>
        <source>Не удалось прочитать файл &quot;%1&quot;. %2</source>
        <translation>Could not read the file &quot;%1&quot;. %2</translation>
    </message>
    <message>
        <source>Нет платформы %1</source>
        <translation>No platform %1</translation>
    </message>
    <message>
        <source>Метаданные: %1</source>
        <translation>Metadata: %1</translation>
    </message>
    <message>
        <source>DAT files (*.dat);;Все файлы (*)</source>
        <translation>DAT files (*.dat);;All files (*)</translation>
    </message>
    <message>
        <source>Метаданные: %1&gt; %2</source>
        <translation>Metadata: %1&gt; %2</translation>
    </message>
    <message>
        <source>Метаданные, %1: игр в файлах: %2, добавлено записей: %3, дополнено: %4</source>
        <translation>Metadata, %1: games in the files: %2, entries added: %3, completed: %4</translation>
    </message>
    <message>
        <source>Прервано пользователем: ничего не записано.</source>
        <translation>Stopped by the user: nothing was written.</translation>
    </message>
    <message>
        <source>В выбранных файлах не найдено ни одной игры (блоков game или machine): выберите списки метаданных.</source>
        <translation>No game (game or machine block) was found in the chosen files: choose metadata lists.</translation>
    </message>
    <message>
        <source>Ни у одной игры нет ни ключа (comment, name, crc, serial), ни данных.</source>
        <translation>No game has a key (comment, name, crc, serial) or any data.</translation>
    </message>
    <message>
        <source>Импорт метаданных</source>
        <translation>Import metadata</translation>
    </message>
</context>
<context>
    <name>MetaSources</name>
    <message>
        <source>%1 (НЕТ СПИСКОВ МЕТАДАННЫХ)</source>
        <translation>%1 (NO METADATA LISTS)</translation>
    </message>
    <message>
        <source>Метаданные (офлайн): %1&gt; I:[%2] %3</source>
        <translation>Metadata (offline): %1&gt; I:[%2] %3</translation>
    </message>
    <message>
        <source>%1: По CRC: [%2] По имени: [%3] Информация: [%4]</source>
        <translation>%1: By CRC: [%2] By name: [%3] Info: [%4]</translation>
    </message>
    <message>
        <source>Обложки по имени DAT: %1&gt; P:[%2] S:[%3] %4</source>
        <translation>Box art by DAT name: %1&gt; P:[%2] S:[%3] %4</translation>
    </message>
    <message>
        <source>%1: Имя DAT: [%2] Обложка: [%3] Скриншоты: [%4]</source>
        <translation>%1: DAT name: [%2] Box art: [%3] Screenshots: [%4]</translation>
    </message>
</context>
<context>
    <name>NesFiles</name>
    <message>
        <source>Не удалось удалить %1</source>
        <translation>Could not delete %1</translation>
    </message>
    <message>
        <source>Не удалось переименовать %1 в %2</source>
        <translation>Could not rename %1 to %2</translation>
    </message>
    <message>
        <source>%1<byte value="xd"/>
Проверка расширений</source>
        <translation>%1<byte value="xd"/>
Checking extensions</translation>
    </message>
    <message>
        <source>Не удалось открыть %1: %2</source>
        <translation>Could not open %1: %2</translation>
    </message>
</context>
<context>
    <name>NesHeader</name>
    <message>
        <source>Не удалось открыть %1: %2</source>
        <translation>Could not open %1: %2</translation>
    </message>
    <message>
        <source>Не удалось прочитать %1: %2</source>
        <translation>Could not read %1: %2</translation>
    </message>
    <message>
        <source>Не удалось перейти в %1 к смещению %2</source>
        <translation>Could not seek to offset %2 in %1</translation>
    </message>
    <message>
        <source>Ошибка чтения: в %1 только %2 из %3 байт от смещения %4</source>
        <translation>Read error: %1 holds only %2 of %3 bytes from offset %4</translation>
    </message>
    <message>
        <source>Не удалось создать %1: %2</source>
        <translation>Could not create %1: %2</translation>
    </message>
    <message>
        <source>Не удалось записать %1: %2</source>
        <translation>Could not write %1: %2</translation>
    </message>
    <message>
        <source>образ короче, чем указано в заголовке (%1 байт вместо %2)</source>
        <translation>the image is shorter than its header says (%1 bytes instead of %2)</translation>
    </message>
    <message>
        <source>заголовок UNIF неполон</source>
        <translation>the UNIF header is incomplete</translation>
    </message>
    <message>
        <source>блок %1 выходит за конец файла</source>
        <translation>the block %1 runs past the end of the file</translation>
    </message>
    <message>
        <source>в образе UNIF нет блока PRG0</source>
        <translation>the UNIF image has no PRG0 block</translation>
    </message>
    <message>
        <source>это не образ iNES и не UNIF</source>
        <translation>this is neither an iNES nor a UNIF image</translation>
    </message>
    <message>
        <source>Разделить на PRG и CHR</source>
        <translation>Split into PRG and CHR</translation>
    </message>
    <message>
        <source>Не удалось разделить на PRG и CHR: %1<byte value="xd"/>
%2</source>
        <translation>Could not split into PRG and CHR: %1<byte value="xd"/>
%2</translation>
    </message>
    <message>
        <source>образ не извлечён</source>
        <translation>the image was not extracted</translation>
    </message>
    <message>
        <source>не удаётся открыть %1: %2</source>
        <translation>cannot open %1: %2</translation>
    </message>
    <message>
        <source>не удаётся прочитать %1: %2</source>
        <translation>cannot read %1: %2</translation>
    </message>
</context>
<context>
    <name>Repack</name>
    <message>
        <source>Перепаковка остановлена.</source>
        <translation>Repack stopped.</translation>
    </message>
    <message>
        <source>Перепаковка закончена с ошибками.</source>
        <translation>Repack finished with errors.</translation>
    </message>
    <message>
        <source>Перепаковка закончена.</source>
        <translation>Repack finished.</translation>
    </message>
    <message>
        <source>Перепаковано: %1 из %2, с ошибками: %3, пропущено (архив уже есть): %4, не обработано: %5.</source>
        <translation>Repacked: %1 of %2, with errors: %3, skipped (archive exists): %4, not processed: %5.</translation>
    </message>
    <message>
        <source>Не удалось удалить исходных архивов: %1.</source>
        <translation>Original archives that could not be deleted: %1.</translation>
    </message>
    <message>
        <source>Подробности - в журнале ошибок %1.</source>
        <translation>Details are in the error log %1.</translation>
    </message>
    <message>
        <source>Журнал ошибок записать не удалось (%1).</source>
        <translation>The error log could not be written (%1).</translation>
    </message>
    <message>
        <source>В исходной папке отсутствуют файлы рхивов</source>
        <translation>The source folder holds no archive files</translation>
    </message>
    <message>
        <source>файлов - нет</source>
        <translation>no files</translation>
    </message>
    <message>
        <source>Извлекаем: %1%2</source>
        <translation>Extracting: %1%2</translation>
    </message>
    <message>
        <source>Сжимаем: %1%2</source>
        <translation>Packing: %1%2</translation>
    </message>
    <message>
        <source>Успешно перепаковано</source>
        <translation>Repacked</translation>
    </message>
    <message>
        <source>Перепаковка</source>
        <translation>Repack</translation>
    </message>
    <message>
        <source>CD/DVD Repack - получаем список</source>
        <translation>CD/DVD Repack - reading the list</translation>
    </message>
    <message>
        <source>%1%2 - распаковка</source>
        <translation>%1%2 - unpacking</translation>
    </message>
    <message>
        <source>%1%2 - сжатие</source>
        <translation>%1%2 - packing</translation>
    </message>
    <message>
        <source>7zz a: код выхода %1<byte value="xd"/>
%2</source>
        <translation>7zz a: exit code %1<byte value="xd"/>
%2</translation>
    </message>
    <message>
        <source>7zz a не создал архив %1</source>
        <translation>7zz a did not create the archive %1</translation>
    </message>
    <message>
        <source>7zz t: архив не прошёл проверку, код выхода %1<byte value="xd"/>
%2</source>
        <translation>7zz t: the archive failed its test, exit code %1<byte value="xd"/>
%2</translation>
    </message>
    <message>
        <source>Не удалось создать папку %1</source>
        <translation>Could not create the folder %1</translation>
    </message>
    <message>
        <source>Не все файлы архива извлечены, архив не перепакован: %1</source>
        <translation>Not every file of the archive was extracted, the archive was not repacked: %1</translation>
    </message>
    <message>
        <source>Не удалось удалить исходный архив</source>
        <translation>Could not delete the original archive</translation>
    </message>
    <message>
        <source>Не все файлы архива извлечены, игра не упакована: %1</source>
        <translation>Not every file of the archive was extracted, the game was not packed: %1</translation>
    </message>
    <message>
        <source>CD/DVD Repack [%1/%2] - отменено пользователем %3</source>
        <translation>CD/DVD Repack [%1/%2] - cancelled by the user %3</translation>
    </message>
    <message>
        <source>CD/DVD Repack [%1/%2] - закончено с ошибками, не упаковано: %3 (подробности - в журнале ошибок %4) %5</source>
        <translation>CD/DVD Repack [%1/%2] - finished with errors, not packed: %3 (details in the error log %4) %5</translation>
    </message>
    <message>
        <source>CD/DVD Repack [%1/%2] - успешно закончено %3</source>
        <translation>CD/DVD Repack [%1/%2] - finished %3</translation>
    </message>
    <message>
        <source><byte value="xd"/>
Журнал ошибок записать не удалось (%1).</source>
        <translation><byte value="xd"/>
The error log could not be written (%1).</translation>
    </message>
    <message>
        <source>CD/DVD Repack - отменено пользователем </source>
        <translation>CD/DVD Repack - cancelled by the user </translation>
    </message>
    <message>
        <source>CD/DVD Repack - закончено с ошибками, %1</source>
        <translation>CD/DVD Repack - finished with errors, %1</translation>
    </message>
    <message>
        <source>CD/DVD Repack - успешно закончено, %1</source>
        <translation>CD/DVD Repack - finished, %1</translation>
    </message>
</context>
<context>
    <name>Reporting</name>
    <message>
        <source><byte value="xd"/>
<byte value="xd"/>
Не удалось записать журнал ошибок %1: %2</source>
        <translation><byte value="xd"/>
<byte value="xd"/>
Could not write the error log %1: %2</translation>
    </message>
    <message>
        <source>ОШИБКА</source>
        <translation>ERROR</translation>
    </message>
    <message>
        <source>Размер «%1» не является целым числом</source>
        <translation>Size &quot;%1&quot; is not a whole number</translation>
    </message>
</context>
<context>
    <name>SQLite</name>
    <message>
        <source>Номер поля вне диапазона: %1</source>
        <translation>Field number out of range: %1</translation>
    </message>
    <message>
        <source>Не удалось открыть базу данных %1: %2</source>
        <translation>Could not open the database %1: %2</translation>
    </message>
    <message>
        <source>библиотека SQLite собрана без поддержки потоков</source>
        <translation>the SQLite library was built without thread support</translation>
    </message>
    <message>
        <source>файл только для чтения</source>
        <translation>the file is read-only</translation>
    </message>
    <message>
        <source>База данных не открыта</source>
        <translation>The database is not open</translation>
    </message>
    <message>
        <source>Запрос к базе данных не выполнен (%1)</source>
        <translation>Database query failed (%1)</translation>
    </message>
    <message>
        <source>Запрос принимает параметров: %1, передано: %2</source>
        <translation>The query takes %1 parameters, %2 were given</translation>
    </message>
    <message>
        <source>Номер параметра запроса вне диапазона: %1</source>
        <translation>Query parameter number out of range: %1</translation>
    </message>
    <message>
        <source>Нет запроса для привязки параметров</source>
        <translation>No query to bind the parameters to</translation>
    </message>
    <message>
        <source>Пустой запрос</source>
        <translation>Empty query</translation>
    </message>
    <message>
        <source>Запрос должен состоять из одной инструкции</source>
        <translation>The query must be a single statement</translation>
    </message>
    <message>
        <source>Нет запроса для подготовки</source>
        <translation>No query to prepare</translation>
    </message>
    <message>
        <source>Таблица в конце выборки</source>
        <translation>Table at the end of the result</translation>
    </message>
</context>
<context>
    <name>Scrapers</name>
    <message>
        <source>Метаданные (офлайн) &gt; </source>
        <translation>Metadata (offline) &gt; </translation>
    </message>
    <message>
        <source>Обложки по имени DAT &gt; </source>
        <translation>Box art by DAT name &gt; </translation>
    </message>
    <message>
        <source>GetArt: %1<byte value="xd"/>
ответ сервера не картинка, не сохранен</source>
        <translation>GetArt: %1<byte value="xd"/>
the server&apos;s answer is not a picture, not saved</translation>
    </message>
    <message>
        <source>Локальная база &gt; </source>
        <translation>Local database &gt; </translation>
    </message>
    <message>
        <source>Получение информации от %1</source>
        <translation>Fetching information from %1</translation>
    </message>
    <message>
        <source>%1 Пропускаем после %2 повторов</source>
        <translation>%1 Skipped after %2 retries</translation>
    </message>
    <message>
        <source>%1 Ждем 10 сек и повторяем попытку</source>
        <translation>%1 Waiting 10 s, then trying again</translation>
    </message>
    <message>
        <source>%1 (БАЗА СИСТЕМЫ ПУСТА)</source>
        <translation>%1 (NO GAMES OF THIS SYSTEM)</translation>
    </message>
    <message>
        <source>%1 (НЕ ПОДДЕРЖИВАЕТСЯ)</source>
        <translation>%1 (NOT SUPPORTED)</translation>
    </message>
    <message>
        <source>%1 (НЕ НАСТРОЕН)</source>
        <translation>%1 (NOT SET UP)</translation>
    </message>
    <message>
        <source>%1%2 Не могу получить ссылки, попробуйте позже</source>
        <translation>%1%2 Cannot get the links, try again later</translation>
    </message>
    <message>
        <source>%1&gt; Получаем ссылки %2 из %3</source>
        <translation>%1&gt; Fetching links %2 of %3</translation>
    </message>
    <message>
        <source>%1&gt; %2 из %3 %4</source>
        <translation>%1&gt; %2 of %3 %4</translation>
    </message>
    <message>
        <source>Локальная база: %1&gt; I:[%2] %3</source>
        <translation>Local database: %1&gt; I:[%2] %3</translation>
    </message>
    <message>
        <source>%1: Информация: [%2]</source>
        <translation>%1: Info: [%2]</translation>
    </message>
    <message>
        <source>AdvanScene ОШИБКА: </source>
        <translation>AdvanScene ERROR: </translation>
    </message>
    <message>
        <source>%1: Информация: [%2] Обложка: [%3] Скриншоты: [%4]</source>
        <translation>%1: Info: [%2] Box art: [%3] Screenshots: [%4]</translation>
    </message>
    <message>
        <source>%1&gt; : Получаем ссылки %2 / %3</source>
        <translation>%1&gt; : Fetching links %2 / %3</translation>
    </message>
    <message>
        <source>%1: Получаем информацию</source>
        <translation>%1: Fetching info</translation>
    </message>
    <message>
        <source>%1: Получаем скриншот %2</source>
        <translation>%1: Fetching screenshot %2</translation>
    </message>
    <message>
        <source>%1: Получаем обложку</source>
        <translation>%1: Fetching box art</translation>
    </message>
    <message>
        <source>EmuRussia ОШИБКА: </source>
        <translation>EmuRussia ERROR: </translation>
    </message>
    <message>
        <source>%1: Информация: [%2] Обложка: [N] Скриншоты: [%3]</source>
        <translation>%1: Info: [%2] Box art: [N] Screenshots: [%3]</translation>
    </message>
    <message>
        <source>%1&gt; получаем ссылки</source>
        <translation>%1&gt; fetching links</translation>
    </message>
    <message>
        <source>%1&gt; получаем ссылки %2</source>
        <translation>%1&gt; fetching links %2</translation>
    </message>
    <message>
        <source>%1: Получаем скрин %2</source>
        <translation>%1: Fetching screenshot %2</translation>
    </message>
    <message>
        <source>GameFaqs ОШИБКА: </source>
        <translation>GameFaqs ERROR: </translation>
    </message>
    <message>
        <source>Номер последней страницы не прочитан: [%1]</source>
        <translation>Could not read the last page number: [%1]</translation>
    </message>
    <message>
        <source>%1&gt; получаем ссылки %2 из %3</source>
        <translation>%1&gt; fetching links %2 of %3</translation>
    </message>
    <message>
        <source>%1: Обновляем информацию</source>
        <translation>%1: Updating info</translation>
    </message>
    <message>
        <source>MobyGames ОШИБКА: </source>
        <translation>MobyGames ERROR: </translation>
    </message>
    <message>
        <source>%1&gt; получаем ссылки: %2 из %3</source>
        <translation>%1&gt; fetching links: %2 of %3</translation>
    </message>
    <message>
        <source>TVGames ОШИБКА: </source>
        <translation>TVGames ERROR: </translation>
    </message>
    <message>
        <source>%1&gt; получаем список</source>
        <translation>%1&gt; fetching the list</translation>
    </message>
    <message>
        <source>TheGamesDB ОШИБКА: </source>
        <translation>TheGamesDB ERROR: </translation>
    </message>
    <message>
        <source>%1: получаем информацию</source>
        <translation>%1: fetching info</translation>
    </message>
    <message>
        <source>%1: Информация: [%2] Обложка: [%3] Скриншоты: [N]</source>
        <translation>%1: Info: [%2] Box art: [%3] Screenshots: [N]</translation>
    </message>
</context>
<context>
    <name>Signature</name>
    <message>
        <source>Не удалось создать ключ Ed25519</source>
        <translation>Could not create the Ed25519 key</translation>
    </message>
    <message>
        <source>Не удалось подписать: неверный закрытый ключ Ed25519</source>
        <translation>Could not sign: invalid Ed25519 private key</translation>
    </message>
    <message>
        <source>не удалось прочитать %1: %2</source>
        <translation>could not read %1: %2</translation>
    </message>
    <message>
        <source>в программу не встроен ключ проверки обновлений</source>
        <translation>the program has no built-in key to check updates</translation>
    </message>
    <message>
        <source>нет подписи %1</source>
        <translation>no signature %1</translation>
    </message>
    <message>
        <source>подпись повреждена: %1</source>
        <translation>the signature is damaged: %1</translation>
    </message>
    <message>
        <source>подпись не совпадает: %1 не подписан как версия %2</source>
        <translation>the signature does not match: %1 is not signed as version %2</translation>
    </message>
    <message>
        <source>Не удалось создать файл ключа %1: %2</source>
        <translation>Could not create the key file %1: %2</translation>
    </message>
    <message>
        <source>Не удалось записать файл ключа %1: %2</source>
        <translation>Could not write the key file %1: %2</translation>
    </message>
    <message>
        <source>Не удалось прочитать ключ %1: %2</source>
        <translation>Could not read the key %1: %2</translation>
    </message>
    <message>
        <source>Файл ключа %1 не содержит 64 шестнадцатеричных цифр</source>
        <translation>The key file %1 does not hold 64 hex digits</translation>
    </message>
    <message>
        <source>Не указана версия обновления</source>
        <translation>No update version given</translation>
    </message>
    <message>
        <source>Не удалось записать подпись %1: %2</source>
        <translation>Could not write the signature %1: %2</translation>
    </message>
</context>
<context>
    <name>Startup</name>
    <message>
        <source>Запуск программы не возможен: папка «%1» (VANTOREL_DIR) не содержит ссылки Vantorel на эту программу</source>
        <translation>The program cannot start: the folder &quot;%1&quot; (VANTOREL_DIR) holds no Vantorel link to this program</translation>
    </message>
</context>
<context>
    <name>Sync</name>
    <message>
        <source>Синхронизация %1: %2% %3</source>
        <translation>Sync %1: %2% %3</translation>
    </message>
    <message>
        <source>Не удалось открыть файл &quot;%1&quot;. %2</source>
        <translation>Could not open the file &quot;%1&quot;. %2</translation>
    </message>
    <message>
        <source>Номер записи «%1» не является целым числом</source>
        <translation>The entry number &quot;%1&quot; is not a whole number</translation>
    </message>
    <message>
        <source>&apos;%1&apos; не является именем файла</source>
        <translation>&apos;%1&apos; is not a file name</translation>
    </message>
    <message>
        <source>Удален архив: %1</source>
        <translation>Archive deleted: %1</translation>
    </message>
    <message>
        <source>Не удалось удалить файл &quot;%1&quot;</source>
        <translation>Could not delete the file &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Удалена папка: %1</source>
        <translation>Folder deleted: %1</translation>
    </message>
</context>
<context>
    <name>TCompareForm</name>
    <message>
        <source>Поиск дубликатов файлов по MD5</source>
        <translation>Find duplicate files by MD5</translation>
    </message>
    <message>
        <source>Выделить все из</source>
        <translation>Select all from</translation>
    </message>
    <message>
        <source>Удалить</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Развернуть все</source>
        <translation>Expand all</translation>
    </message>
    <message>
        <source>Свернуть все</source>
        <translation>Collapse all</translation>
    </message>
    <message>
        <source>Удалить выбранные (%1) файлы?</source>
        <translation>Delete the %1 selected files?</translation>
    </message>
    <message>
        <source>Подтверждение</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>Не удалось удалить: %1</source>
        <translation>Could not delete: %1</translation>
    </message>
</context>
<context>
    <name>TCompareForm2</name>
    <message>
        <source>Сравнение двух папок по имени файлов</source>
        <translation>Compare two folders by file names</translation>
    </message>
</context>
<context>
    <name>TDOSBoxForm</name>
    <message>
        <source>настройка DOSBox</source>
        <translation>DOSBox settings</translation>
    </message>
    <message>
        <source>По умолчанию</source>
        <translation>Default</translation>
    </message>
    <message>
        <source>Сохранить</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>TDownloadForm</name>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>TEditForm</name>
    <message>
        <source>%1<byte value="xd"/>
Ошибка преобразования</source>
        <translation>%1<byte value="xd"/>
Conversion failed</translation>
    </message>
    <message>
        <source>ОШИБКА</source>
        <translation>ERROR</translation>
    </message>
    <message>
        <source>Обложка</source>
        <translation>Box art</translation>
    </message>
    <message>
        <source>Найти обложки в google</source>
        <translation>Find box art on Google</translation>
    </message>
    <message>
        <source>Файл</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Получить обложку из файла (jpg,png)</source>
        <translation>Take the box art from a file (jpg, png)</translation>
    </message>
    <message>
        <source>Ссылка</source>
        <translation>Link</translation>
    </message>
    <message>
        <source>Получить обложку по ссылке</source>
        <translation>Fetch the box art from a link</translation>
    </message>
    <message>
        <source>Вставить из буфера обмена</source>
        <translation>Paste from the clipboard</translation>
    </message>
    <message>
        <source>Удалить</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Удалить обложку</source>
        <translation>Delete the box art</translation>
    </message>
    <message>
        <source>Информация</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Сохранить</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Сохранить информацию</source>
        <translation>Save the information</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Имя:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>Год:</source>
        <translation>Year:</translation>
    </message>
    <message>
        <source>Издатель:</source>
        <translation>Publisher:</translation>
    </message>
    <message>
        <source>Скриншоты</source>
        <translation>Screenshots</translation>
    </message>
    <message>
        <source>Удерживайте Ctrl для выделения нескольких скриншотов</source>
        <translation>Hold Ctrl to select several screenshots</translation>
    </message>
    <message>
        <source>Удалить выделенные скриншоты</source>
        <translation>Delete the selected screenshots</translation>
    </message>
    <message>
        <source>Добавить</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>Добавить скриншот(ы)</source>
        <translation>Add screenshots</translation>
    </message>
    <message>
        <source>Переместить назад</source>
        <translation>Move back</translation>
    </message>
    <message>
        <source>Переместить вперед</source>
        <translation>Move forward</translation>
    </message>
    <message>
        <source>Открыть</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>Открыть изображение в просмотрщике по умолчанию</source>
        <translation>Open the image in the default viewer</translation>
    </message>
    <message>
        <source>Скриншоты (%1)</source>
        <translation>Screenshots (%1)</translation>
    </message>
    <message>
        <source>не удалось прочитать %1</source>
        <translation>could not read %1</translation>
    </message>
    <message>
        <source>%1<byte value="xd"/>
Удалить обложку ?</source>
        <translation>%1<byte value="xd"/>
Delete the box art?</translation>
    </message>
    <message>
        <source>Удаление обложки</source>
        <translation>Delete box art</translation>
    </message>
    <message>
        <source>%1<byte value="xd"/>
Удалить скриншот(ы) ?</source>
        <translation>%1<byte value="xd"/>
Delete the screenshots?</translation>
    </message>
    <message>
        <source>Удаление скриншотов</source>
        <translation>Delete screenshots</translation>
    </message>
    <message>
        <source>Нельзя выделять несколько скриншотов при перемещении !</source>
        <translation>Select a single screenshot to move it!</translation>
    </message>
    <message>
        <source>Внимание</source>
        <translation>Attention</translation>
    </message>
    <message>
        <source>Файл не получен</source>
        <translation>The file was not received</translation>
    </message>
    <message>
        <source>Обложка успешно получена</source>
        <translation>Box art fetched</translation>
    </message>
    <message>
        <source>Получение обложки</source>
        <translation>Fetch box art</translation>
    </message>
</context>
<context>
    <name>TExportForm</name>
    <message>
        <source>Экспорт</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>Системы</source>
        <translation>Systems</translation>
    </message>
    <message>
        <source>Куда</source>
        <translation>Target</translation>
    </message>
    <message>
        <source>EmulationStation Desktop Edition (gamelist.xml)</source>
        <translation>EmulationStation Desktop Edition (gamelist.xml)</translation>
    </message>
    <message>
        <source>RetroArch (плейлисты .lpl)</source>
        <translation>RetroArch (.lpl playlists)</translation>
    </message>
    <message>
        <source>Указывать на игры там, где они лежат</source>
        <translation>Point to the games where they are</translation>
    </message>
    <message>
        <source>Копировать игры в папку экспорта</source>
        <translation>Copy the games into the export folder</translation>
    </message>
    <message>
        <source>Ссылки на игры в папке экспорта</source>
        <translation>Links to the games in the export folder</translation>
    </message>
    <message>
        <source>Папка:</source>
        <translation>Folder:</translation>
    </message>
    <message>
        <source>Выбрать…</source>
        <translation>Choose…</translation>
    </message>
    <message>
        <source>Папка экспорта</source>
        <translation>Export folder</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Выберите папку для экспорта.</source>
        <translation>Choose a folder to export to.</translation>
    </message>
    <message>
        <source>Отметьте хотя бы одну систему.</source>
        <translation>Tick at least one system.</translation>
    </message>
    <message>
        <source>Отметьте EmulationStation Desktop Edition, RetroArch или обе программы.</source>
        <translation>Tick EmulationStation Desktop Edition, RetroArch or both.</translation>
    </message>
    <message>
        <source>Экспорт: %1 из %2 %3</source>
        <translation>Export: %1 of %2 %3</translation>
    </message>
    <message>
        <source>… и ещё строк: %1</source>
        <translation>… and %1 more lines</translation>
    </message>
    <message>
        <source>Экспорт остановлен. Игр: %1, картинок: %2</source>
        <translation>Export stopped. Games: %1, pictures: %2</translation>
    </message>
    <message>
        <source>Экспорт завершён. Игр: %1, картинок: %2</source>
        <translation>Export finished. Games: %1, pictures: %2</translation>
    </message>
    <message>
        <source>Отчёт: %1</source>
        <translation>Report: %1</translation>
    </message>
    <message>
        <source>Экспорт…</source>
        <translation>Export…</translation>
    </message>
    <message>
        <source>Списки игр с картинками для EmulationStation Desktop Edition и RetroArch</source>
        <translation>Game lists with pictures for EmulationStation Desktop Edition and RetroArch</translation>
    </message>
</context>
<context>
    <name>TExtractForm</name>
    <message>
        <source>Извлечение</source>
        <translation>Extract</translation>
    </message>
    <message>
        <source>Разбивать на поддиректории, если количество файлов превышает:</source>
        <translation>Split into subfolders when the number of files exceeds:</translation>
    </message>
    <message>
        <source>Не создавать поддиректорию с именем архива для  одного файла</source>
        <translation>No subfolder named after the archive for a single file</translation>
    </message>
    <message>
        <source>Создать поддиректорию с именем архива</source>
        <translation>Create a subfolder named after the archive</translation>
    </message>
    <message>
        <source>Создать и разложить на поддиректории в алфавитном порядке</source>
        <translation>Sort into alphabetical subfolders</translation>
    </message>
    <message>
        <source>Не извлекать файлы мапперы которых не поддерживаются (Everdrive N8)</source>
        <translation>Skip files whose mapper the Everdrive N8 does not support</translation>
    </message>
    <message>
        <source>В указанной директории обнаружены файлы !!!</source>
        <translation>The chosen folder already holds files!</translation>
    </message>
    <message>
        <source>Удалить эти файлы перед извлечением?</source>
        <translation>Delete these files before extracting?</translation>
    </message>
    <message>
        <source>Извлечь</source>
        <translation>Extract</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>TListModel</name>
    <message>
        <source>Имя</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Дата релиза</source>
        <translation>Release date</translation>
    </message>
    <message>
        <source>Издатель / Разработчик</source>
        <translation>Publisher / Developer</translation>
    </message>
    <message>
        <source>Жанр</source>
        <translation>Genre</translation>
    </message>
    <message>
        <source>Регион</source>
        <translation>Region</translation>
    </message>
    <message>
        <source>Из</source>
        <translation>Art</translation>
    </message>
    <message>
        <source>Год</source>
        <translation>Year</translation>
    </message>
    <message>
        <source>Размер</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>Маппер</source>
        <translation>Mapper</translation>
    </message>
    <message>
        <source>Файл</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Изб.</source>
        <translation>Fav</translation>
    </message>
</context>
<context>
    <name>TMainForm</name>
    <message>
        <source>Показать правую панель</source>
        <translation>Show the right panel</translation>
    </message>
    <message>
        <source>Скрыть правую панель</source>
        <translation>Hide the right panel</translation>
    </message>
    <message>
        <source>Извлечь</source>
        <translation>Extract</translation>
    </message>
    <message>
        <source>Копировать</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Открыть в блокноте</source>
        <translation>Open in the text editor</translation>
    </message>
    <message>
        <source>Открыть в эмуляторе (по умлочанию)</source>
        <translation>Open in the emulator (default)</translation>
    </message>
    <message>
        <source>Удалить из избранного</source>
        <translation>Remove from favourites</translation>
    </message>
    <message>
        <source>Добавить в избранное</source>
        <translation>Add to favourites</translation>
    </message>
    <message>
        <source>Импорт списка MAME…</source>
        <translation>Import the MAME list…</translation>
    </message>
    <message>
        <source>Обслуживание</source>
        <translation>Maintenance</translation>
    </message>
    <message>
        <source>Годы и издатели из файлов</source>
        <translation>Years and publishers from files</translation>
    </message>
    <message>
        <source>Список MAME</source>
        <translation>MAME list</translation>
    </message>
    <message>
        <source>Импорт успешно завершен<byte value="xd"/>
Наборов в списке: %1</source>
        <translation>Import finished<byte value="xd"/>
Sets in the list: %1</translation>
    </message>
    <message>
        <source><byte value="xd"/>
В файле не найдено ни одного набора (элементов game или machine): проверьте, что выбран список MAME.</source>
        <translation><byte value="xd"/>
The file holds no set (no game or machine elements): check that a MAME list was chosen.</translation>
    </message>
    <message>
        <source>MAME Импорт</source>
        <translation>MAME import</translation>
    </message>
    <message>
        <source>Список наборов для KestMerge, %1: архивов: %2, записано файлов: %3</source>
        <translation>Set list for KestMerge, %1: archives: %2, files written: %3</translation>
    </message>
    <message>
        <source><byte value="xd"/>
Прервано пользователем: записаны только архивы, прочитанные до остановки.</source>
        <translation><byte value="xd"/>
Stopped by the user: only the archives read before the stop were written.</translation>
    </message>
    <message>
        <source><byte value="xd"/>
В папке %1 нет архивов 7z: список наборов платформы теперь пуст.</source>
        <translation><byte value="xd"/>
The folder %1 holds no 7z archives: the platform&apos;s set list is now empty.</translation>
    </message>
    <message>
        <source><byte value="xd"/>
В архивах нет файлов: список наборов платформы теперь пуст.</source>
        <translation><byte value="xd"/>
The archives hold no files: the platform&apos;s set list is now empty.</translation>
    </message>
    <message>
        <source>Годы и издатели: %1</source>
        <translation>Years and publishers: %1</translation>
    </message>
    <message>
        <source>DAT files (*.dat);;Все файлы (*)</source>
        <translation>DAT files (*.dat);;All files (*)</translation>
    </message>
    <message>
        <source>Локальная база: %1&gt; %2</source>
        <translation>Local database: %1&gt; %2</translation>
    </message>
    <message>
        <source>Локальная база, %1: добавлено записей: %2, дополнено: %3</source>
        <translation>Local database, %1: entries added: %2, completed: %3</translation>
    </message>
    <message>
        <source><byte value="xd"/>
Прервано пользователем.</source>
        <translation><byte value="xd"/>
Stopped by the user.</translation>
    </message>
    <message>
        <source><byte value="xd"/>
В выбранных файлах не найдено ни одной игры (блоков game или machine): выберите список с годами и издателями.</source>
        <translation><byte value="xd"/>
The chosen files hold no game (no game or machine blocks): choose a list with years and publishers.</translation>
    </message>
    <message>
        <source><byte value="xd"/>
Игр в файлах: %1, но ни у одной нет года или издателя.</source>
        <translation><byte value="xd"/>
Games in the files: %1, but none has a year or a publisher.</translation>
    </message>
    <message>
        <source><byte value="xd"/>
Игр с годом или издателем: %1; все они уже есть в локальной базе с этими данными.</source>
        <translation><byte value="xd"/>
Games with a year or publisher: %1; all are already in the local database with these data.</translation>
    </message>
    <message>
        <source>Годы и издатели</source>
        <translation>Years and publishers</translation>
    </message>
    <message>
        <source>Синхронизация</source>
        <translation>Sync</translation>
    </message>
    <message>
        <source>Выберите системы!</source>
        <translation>Choose the systems!</translation>
    </message>
    <message>
        <source>Папки с ромами пусты !!!</source>
        <translation>The ROM folders are empty!</translation>
    </message>
    <message>
        <source>Синхронизировать выбранные системы ?</source>
        <translation>Sync the chosen systems?</translation>
    </message>
    <message>
        <source>Очищаем список</source>
        <translation>Clearing the list</translation>
    </message>
    <message>
        <source>Найдено архивов: %1</source>
        <translation>Archives found: %1</translation>
    </message>
    <message>
        <source>Синхронизация <byte value="xd"/>
%1</source>
        <translation>Sync <byte value="xd"/>
%1</translation>
    </message>
    <message>
        <source>Синхронизация прервана</source>
        <translation>Sync stopped</translation>
    </message>
    <message>
        <source>Синхронизация завершена</source>
        <translation>Sync finished</translation>
    </message>
    <message>
        <source>Синхронизировано записей: %1</source>
        <translation>Entries synced: %1</translation>
    </message>
    <message>
        <source><byte value="xd"/>
<byte value="xd"/>
MAME: список наборов не импортирован, поэтому игры MAME не добавлены. Сначала импортируйте его: страница «База», «Обслуживание» → «Импорт списка MAME…».</source>
        <translation><byte value="xd"/>
<byte value="xd"/>
MAME: the set list has not been imported, so no MAME games were added. Import it first: page &quot;Database&quot;, &quot;Maintenance&quot; → &quot;Import the MAME list…&quot;.</translation>
    </message>
    <message>
        <source><byte value="xd"/>
<byte value="xd"/>
MAME: ни один набор из импортированного списка не найден в папке %1.</source>
        <translation><byte value="xd"/>
<byte value="xd"/>
MAME: no set of the imported list was found in the folder %1.</translation>
    </message>
    <message>
        <source>Демонтирование образа</source>
        <translation>Unmounting the image</translation>
    </message>
    <message>
        <source>Очистка списка</source>
        <translation>Clearing the list</translation>
    </message>
    <message>
        <source>Платформы «%1» нет в списке</source>
        <translation>The platform &quot;%1&quot; is not in the list</translation>
    </message>
    <message>
        <source>нет флажка платформы %1</source>
        <translation>no check box for platform %1</translation>
    </message>
    <message>
        <source>Не удалось прочитать %1: %2</source>
        <translation>Could not read %1: %2</translation>
    </message>
    <message>
        <source>не удалось показать картинку %1 (%2)</source>
        <translation>could not show the picture %1 (%2)</translation>
    </message>
    <message>
        <source>Удален скриншот: %1</source>
        <translation>Screenshot deleted: %1</translation>
    </message>
    <message>
        <source>не удалось удалить %1</source>
        <translation>could not delete %1</translation>
    </message>
    <message>
        <source>Удалена обложка: %1</source>
        <translation>Box art deleted: %1</translation>
    </message>
    <message>
        <source>Системы</source>
        <translation>Systems</translation>
    </message>
    <message>
        <source>Получить обложки для каталога ?</source>
        <translation>Fetch box art for the catalog?</translation>
    </message>
    <message>
        <source>Обложки для каталога</source>
        <translation>Catalog box art</translation>
    </message>
    <message>
        <source>ПОЛУЧЕНО: %1<byte value="xd"/>
СУЩЕСТВУЕТ: %2</source>
        <translation>FETCHED: %1<byte value="xd"/>
ALREADY THERE: %2</translation>
    </message>
    <message>
        <source>ОТЧЕТ (обложки для каталога)</source>
        <translation>REPORT (catalog box art)</translation>
    </message>
    <message>
        <source>Выберите ресурсы!</source>
        <translation>Choose the sources!</translation>
    </message>
    <message>
        <source>Получить данные ?</source>
        <translation>Fetch data?</translation>
    </message>
    <message>
        <source>Получение данных</source>
        <translation>Fetch data</translation>
    </message>
    <message>
        <source>ОТЧЕТ: <byte value="xd"/>
</source>
        <translation>REPORT: <byte value="xd"/>
</translation>
    </message>
    <message>
        <source>Отменено пользователем</source>
        <translation>Stopped by the user</translation>
    </message>
    <message>
        <source>Данные получены</source>
        <translation>Data fetched</translation>
    </message>
    <message>
        <source>Выберите систему</source>
        <translation>Choose a system</translation>
    </message>
    <message>
        <source>Коды и секреты</source>
        <translation>Cheats and secrets</translation>
    </message>
    <message>
        <source>Папка с файлами кодов (%1)</source>
        <translation>Folder of cheat files (%1)</translation>
    </message>
    <message>
        <source>Импортировано игр: %1, кодов: %2</source>
        <translation>Games imported: %1, cheats: %2</translation>
    </message>
    <message>
        <source>
Пропущено записей без кода и адреса: %1</source>
        <translation>
Entries without code and address skipped: %1</translation>
    </message>
    <message>
        <source>
Пропущены файлы без кодов: %1</source>
        <translation>
Files without cheats skipped: %1</translation>
    </message>
    <message>
        <source>Все</source>
        <translation>All</translation>
    </message>
    <message>
        <source>Укажите папку</source>
        <translation>Choose a folder</translation>
    </message>
    <message>
        <source>Не удаётся открыть %1: %2</source>
        <translation>Cannot open %1: %2</translation>
    </message>
    <message>
        <source>%1 существует и не является файлом</source>
        <translation>%1 exists and is not a file</translation>
    </message>
    <message>
        <source>Не удаётся записать %1: %2</source>
        <translation>Cannot write %1: %2</translation>
    </message>
    <message>
        <source>Разделение PRG и CHR: %1</source>
        <translation>Splitting PRG and CHR: %1</translation>
    </message>
    <message>
        <source>нет файла настроек</source>
        <translation>no settings file</translation>
    </message>
    <message>
        <source>Nintendo GameCube использует эмулятор Nintendo Wii</source>
        <translation>Nintendo GameCube uses the Nintendo Wii emulator</translation>
    </message>
    <message>
        <source>Использовать эмулятор %1</source>
        <translation>Use the %1 emulator</translation>
    </message>
    <message>
        <source>Открыть в эмуляторе (%1)</source>
        <translation>Open in the emulator (%1)</translation>
    </message>
    <message>
        <source>Установка другого эмулятора еще идет. Дождитесь ее окончания и повторите установку.</source>
        <translation>Another emulator is still being installed. Wait until it ends and install again.</translation>
    </message>
    <message>
        <source>Установка эмулятора</source>
        <translation>Install emulator</translation>
    </message>
    <message>
        <source>Установить эмулятор %1 ?</source>
        <translation>Install the emulator %1?</translation>
    </message>
    <message>
        <source>Загрузка эмулятора: %1</source>
        <translation>Downloading emulator: %1</translation>
    </message>
    <message>
        <source>Установка эмулятора &quot;%1&quot;</source>
        <translation>Installing emulator &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Эмулятор &quot;%1&quot; не установлен: сервер не отдал его архив</source>
        <translation>Emulator &quot;%1&quot; not installed: the server did not send its archive</translation>
    </message>
    <message>
        <source>Эмулятор не получен<byte value="xd"/>
ERROR CODE 2</source>
        <translation>Emulator not received<byte value="xd"/>
ERROR CODE 2</translation>
    </message>
    <message>
        <source>ОШИБКА</source>
        <translation>ERROR</translation>
    </message>
    <message>
        <source>Эмулятор не получен <byte value="xd"/>
ERROR CODE 1</source>
        <translation>Emulator not received <byte value="xd"/>
ERROR CODE 1</translation>
    </message>
    <message>
        <source>Эмулятор &quot;%1&quot; успешно установлен</source>
        <translation>Emulator &quot;%1&quot; installed</translation>
    </message>
    <message>
        <source>Установка другого эмулятора еще идет: %1 не установлен</source>
        <translation>Another emulator is still being installed: %1 not installed</translation>
    </message>
    <message>
        <source>Установка эмулятора &quot;%1&quot; прервана</source>
        <translation>Installation of emulator &quot;%1&quot; stopped</translation>
    </message>
    <message>
        <source>Эмулятор &quot;%1&quot; не установлен</source>
        <translation>Emulator &quot;%1&quot; not installed</translation>
    </message>
    <message>
        <source>Не удалось установить эмулятор %1. Проверьте подключение к сети и адрес сервера в настройках (раздел hosts). (%2)</source>
        <translation>Could not install the emulator %1. Check the network connection and the server address in the settings (section hosts). (%2)</translation>
    </message>
    <message>
        <source>Удалить эмулятор %1 ?</source>
        <translation>Delete the emulator %1?</translation>
    </message>
    <message>
        <source>Удаление эмулятора</source>
        <translation>Delete emulator</translation>
    </message>
    <message>
        <source>Эмулятор &quot;%1&quot; не был полностью удален!<byte value="xd"/>
Вероятно в данный момент он используется.<byte value="xd"/>
Выйдите из эмулятора и повторите удаление.</source>
        <translation>Emulator &quot;%1&quot; was not fully deleted!<byte value="xd"/>
It is probably in use right now.<byte value="xd"/>
Quit the emulator and delete again.</translation>
    </message>
    <message>
        <source>Эмулятор &quot;%1&quot; успешно удален</source>
        <translation>Emulator &quot;%1&quot; deleted</translation>
    </message>
    <message>
        <source>Эмулируемые клавиши: ALT,CTRL,ENTER,ESC<byte value="xd"/>
[+] клавиша нажата<byte value="xd"/>
[-] клавиша отжата<byte value="xd"/>
[Tx] ожидание, 1 = 1/10 секунды<byte value="xd"/>
[N] вставить файл<byte value="xd"/>
Пример (3DO Phoenix):<byte value="xd"/>
T5,+ALT,-ALT,+ENTER,-ENTER,+ENTER,-ENTER,T5,N,+ENTER,-ENTER</source>
        <translation>Emulated keys: ALT,CTRL,ENTER,ESC<byte value="xd"/>
[+] key down<byte value="xd"/>
[-] key up<byte value="xd"/>
[Tx] wait, 1 = 1/10 second<byte value="xd"/>
[N] type the file<byte value="xd"/>
Example (3DO Phoenix):<byte value="xd"/>
T5,+ALT,-ALT,+ENTER,-ENTER,+ENTER,-ENTER,T5,N,+ENTER,-ENTER</translation>
    </message>
    <message>
        <source>Справка</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>%APP% - папка программы<byte value="xd"/>
%DOS% - папка UTILS\DOS<byte value="xd"/>
%DOSCNF% - файл настроек DOSBox (CNF\dosbox.conf)<byte value="xd"/>
%GAMES% - папка ROMS\DOS\GAMES</source>
        <translation>%APP% - the program&apos;s folder<byte value="xd"/>
%DOS% - the folder UTILS\DOS<byte value="xd"/>
%DOSCNF% - the DOSBox settings file (CNF\dosbox.conf)<byte value="xd"/>
%GAMES% - the folder ROMS\DOS\GAMES</translation>
    </message>
    <message>
        <source>ПЕРЕМЕННЫЕ</source>
        <translation>VARIABLES</translation>
    </message>
    <message>
        <source>Запуск эмулятора %1</source>
        <translation>Starting the emulator %1</translation>
    </message>
    <message>
        <source>Не найден файл mame.ini</source>
        <translation>mame.ini not found</translation>
    </message>
    <message>
        <source>Недопустимое имя архива: %1</source>
        <translation>Invalid archive name: %1</translation>
    </message>
    <message>
        <source>Извлечение [%1] %2</source>
        <translation>Extracting [%1] %2</translation>
    </message>
    <message>
        <source>Не могу распаковать</source>
        <translation>Cannot unpack</translation>
    </message>
    <message>
        <source>Не могу взять имя</source>
        <translation>Cannot take the name</translation>
    </message>
    <message>
        <source>Открываем %1: %2</source>
        <translation>Opening %1: %2</translation>
    </message>
    <message>
        <source>Укажите HEX редактор в настройках</source>
        <translation>Set a hex editor in the settings</translation>
    </message>
    <message>
        <source>HEX редактор не указан</source>
        <translation>No hex editor set</translation>
    </message>
    <message>
        <source>Выберите каталог</source>
        <translation>Choose a folder</translation>
    </message>
    <message>
        <source>Список игр: %1</source>
        <translation>Games: %1</translation>
    </message>
    <message>
        <source>Игры</source>
        <translation>Games</translation>
    </message>
    <message>
        <source>Не выбрана система</source>
        <translation>No system chosen</translation>
    </message>
    <message>
        <source>Выбирите систему</source>
        <translation>Choose a system</translation>
    </message>
    <message>
        <source>Журнал поиска очищен</source>
        <translation>Search history cleared</translation>
    </message>
    <message>
        <source>Журнал очищен</source>
        <translation>History cleared</translation>
    </message>
    <message>
        <source>Сжатие базы данных</source>
        <translation>Compacting the database</translation>
    </message>
    <message>
        <source>База данных успешно сжата</source>
        <translation>Database compacted</translation>
    </message>
    <message>
        <source>Сжатие базы</source>
        <translation>Compact database</translation>
    </message>
    <message>
        <source>Удаление базы</source>
        <translation>Delete database</translation>
    </message>
    <message>
        <source>Удалить базы выбранных систем ?</source>
        <translation>Delete the databases of the chosen systems?</translation>
    </message>
    <message>
        <source>Удалить базы</source>
        <translation>Delete databases</translation>
    </message>
    <message>
        <source>Базы удалены</source>
        <translation>Databases deleted</translation>
    </message>
    <message>
        <source>Очистка информации</source>
        <translation>Clear information</translation>
    </message>
    <message>
        <source>Очистить информацию выбранных систем ?</source>
        <translation>Clear the information of the chosen systems?</translation>
    </message>
    <message>
        <source>Очистить информацию</source>
        <translation>Clear information</translation>
    </message>
    <message>
        <source>Информация очищена</source>
        <translation>Information cleared</translation>
    </message>
    <message>
        <source>Шаг 3 завершен</source>
        <translation>Step 3 finished</translation>
    </message>
    <message>
        <source>ОТЧЕТ</source>
        <translation>REPORT</translation>
    </message>
    <message>
        <source>Архивы</source>
        <translation>Archives</translation>
    </message>
    <message>
        <source>Файлы</source>
        <translation>Files</translation>
    </message>
    <message>
        <source>Избранное</source>
        <translation>Favourites</translation>
    </message>
    <message>
        <source>Каталог</source>
        <translation>Catalog</translation>
    </message>
    <message>
        <source>; -  разделитель для поиска нескольких записей</source>
        <translation>; separates several search terms</translation>
    </message>
    <message>
        <source>Поиск (имя):</source>
        <translation>Search (name):</translation>
    </message>
    <message>
        <source>Исключить:</source>
        <translation>Exclude:</translation>
    </message>
    <message>
        <source>Год:</source>
        <translation>Year:</translation>
    </message>
    <message>
        <source>Издатель:</source>
        <translation>Publisher:</translation>
    </message>
    <message>
        <source>Издатель / Разработчик</source>
        <translation>Publisher / Developer</translation>
    </message>
    <message>
        <source>Размер:</source>
        <translation>Size:</translation>
    </message>
    <message>
        <source>Для поиска меньше или больше заданного размера используйте знаки &lt;,&gt;</source>
        <translation>Use &lt; or &gt; to search below or above a size</translation>
    </message>
    <message>
        <source>Байты, Килобайты, Мегабайты</source>
        <translation>Bytes, kilobytes, megabytes</translation>
    </message>
    <message>
        <source>Маппер:</source>
        <translation>Mapper:</translation>
    </message>
    <message>
        <source>ПОИСК</source>
        <translation>SEARCH</translation>
    </message>
    <message>
        <source>Очистить критерии поиска</source>
        <translation>Clear the search fields</translation>
    </message>
    <message>
        <source>Обновлять список при смене системы</source>
        <translation>Refresh the list when the system changes</translation>
    </message>
    <message>
        <source>Фильтровать архивы</source>
        <translation>Filter archives</translation>
    </message>
    <message>
        <source>СТОП</source>
        <translation>STOP</translation>
    </message>
    <message>
        <source>Прошло: 00:00:00</source>
        <translation>Elapsed: 00:00:00</translation>
    </message>
    <message>
        <source>Обложка</source>
        <translation>Box art</translation>
    </message>
    <message>
        <source>Коды</source>
        <translation>Cheats</translation>
    </message>
    <message>
        <source>Платформы</source>
        <translation>Platforms</translation>
    </message>
    <message>
        <source>База</source>
        <translation>Database</translation>
    </message>
    <message>
        <source>Эмуляторы</source>
        <translation>Emulators</translation>
    </message>
    <message>
        <source>Настройки</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Утилиты</source>
        <translation>Tools</translation>
    </message>
    <message>
        <source>Список</source>
        <translation>List</translation>
    </message>
    <message>
        <source>Выбрать систему</source>
        <translation>Choose a system</translation>
    </message>
    <message>
        <source>Секреты</source>
        <translation>Secrets</translation>
    </message>
    <message>
        <source>Поиск</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>Код</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>База данных</source>
        <translation>Database</translation>
    </message>
    <message>
        <source>Синхронизировать</source>
        <translation>Sync</translation>
    </message>
    <message>
        <source>Обновить список</source>
        <translation>Refresh the list</translation>
    </message>
    <message>
        <source>Удалить</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Очистить</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>Сжать</source>
        <translation>Compact</translation>
    </message>
    <message>
        <source>Не синхронизировать BIOS и DEVICE</source>
        <translation>Do not sync BIOS and DEVICE sets</translation>
    </message>
    <message>
        <source>Скраперы</source>
        <translation>Scrapers</translation>
    </message>
    <message>
        <source>Получить данные</source>
        <translation>Fetch data</translation>
    </message>
    <message>
        <source>Обложки к каталогу</source>
        <translation>Catalog box art</translation>
    </message>
    <message>
        <source>Получать обложки</source>
        <translation>Fetch box art</translation>
    </message>
    <message>
        <source>Получать скриншоты</source>
        <translation>Fetch screenshots</translation>
    </message>
    <message>
        <source>Ограничить получение скриншотов до </source>
        <translation>Fetch no more screenshots than </translation>
    </message>
    <message>
        <source>Перезаписывать существующие записи</source>
        <translation>Overwrite existing entries</translation>
    </message>
    <message>
        <source>Уровень сжатия изображений:</source>
        <translation>Image compression level:</translation>
    </message>
    <message>
        <source>Сглаживть изображения</source>
        <translation>Smooth images</translation>
    </message>
    <message>
        <source>Подчеркивать системы поддерживаемые скрапером</source>
        <translation>Underline the systems a scraper supports</translation>
    </message>
    <message>
        <source>Ресурсы</source>
        <translation>Sources</translation>
    </message>
    <message>
        <source>[обложки,скрины]</source>
        <translation>[box art, screenshots]</translation>
    </message>
    <message>
        <source>[скрины]</source>
        <translation>[screenshots]</translation>
    </message>
    <message>
        <source>[обложки]</source>
        <translation>[box art]</translation>
    </message>
    <message>
        <source>Локальная база</source>
        <translation>Local database</translation>
    </message>
    <message>
        <source>[только информация]</source>
        <translation>[information only]</translation>
    </message>
    <message>
        <source>Дополнительно</source>
        <translation>Advanced</translation>
    </message>
    <message>
        <source>Дополнить локальную базу</source>
        <translation>Add to the local database</translation>
    </message>
    <message>
        <source>Импорт кодов</source>
        <translation>Import cheats</translation>
    </message>
    <message>
        <source>Файлы кодов cheatN_desc / cheatN_code</source>
        <translation>Cheat files cheatN_desc / cheatN_code</translation>
    </message>
    <message>
        <source>Система:</source>
        <translation>System:</translation>
    </message>
    <message>
        <source>Установленные эмуляторы:</source>
        <translation>Installed emulators:</translation>
    </message>
    <message>
        <source>Доступные для установки:</source>
        <translation>Available to install:</translation>
    </message>
    <message>
        <source>Установить</source>
        <translation>Install</translation>
    </message>
    <message>
        <source>Использовать эмулятор SMS</source>
        <translation>Use the SMS emulator</translation>
    </message>
    <message>
        <source>Использовать эмулятор GEN</source>
        <translation>Use the GEN emulator</translation>
    </message>
    <message>
        <source>Использовать эмулятор </source>
        <translation>Use the emulator of </translation>
    </message>
    <message>
        <source>Исполняемый файл:</source>
        <translation>Executable:</translation>
    </message>
    <message>
        <source>Параметры командной строки:</source>
        <translation>Command line:</translation>
    </message>
    <message>
        <source>Настройки эмулятора</source>
        <translation>Emulator settings</translation>
    </message>
    <message>
        <source>Запустить эмулятор</source>
        <translation>Run the emulator</translation>
    </message>
    <message>
        <source>Виртуальный привод</source>
        <translation>Virtual drive</translation>
    </message>
    <message>
        <source>Монтировать образ в виртуальный привод</source>
        <translation>Mount the image in a virtual drive</translation>
    </message>
    <message>
        <source>Программа:</source>
        <translation>Program:</translation>
    </message>
    <message>
        <source>Монтировать:</source>
        <translation>Mount:</translation>
    </message>
    <message>
        <source>Демонтировать:</source>
        <translation>Unmount:</translation>
    </message>
    <message>
        <source>Ожидание (сек):</source>
        <translation>Wait (s):</translation>
    </message>
    <message>
        <source>Расширения образов:</source>
        <translation>Image extensions:</translation>
    </message>
    <message>
        <source>Эмуляция клавиш</source>
        <translation>Key emulation</translation>
    </message>
    <message>
        <source>Использовать эмуляцию клавиш</source>
        <translation>Use key emulation</translation>
    </message>
    <message>
        <source>Запуск</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Профиль:</source>
        <translation>Profile:</translation>
    </message>
    <message>
        <source>Система при запуске:</source>
        <translation>System at start:</translation>
    </message>
    <message>
        <source>Показывать список при запуске</source>
        <translation>Show the list at start</translation>
    </message>
    <message>
        <source>После запуска разворачивать на весь экран</source>
        <translation>Maximise the window at start</translation>
    </message>
    <message>
        <source>Проверять обновления программы при запуске</source>
        <translation>Check for updates at start</translation>
    </message>
    <message>
        <source>Шрифт:</source>
        <translation>Font:</translation>
    </message>
    <message>
        <source>Жирный</source>
        <translation>Bold</translation>
    </message>
    <message>
        <source>Показывать байты</source>
        <translation>Show bytes</translation>
    </message>
    <message>
        <source>Показывать год</source>
        <translation>Show the year</translation>
    </message>
    <message>
        <source>Показывать издателя</source>
        <translation>Show the publisher</translation>
    </message>
    <message>
        <source>Показывать год и издателя в режиме файлов</source>
        <translation>Show year and publisher in file view</translation>
    </message>
    <message>
        <source>Цвет не сжатых файлов</source>
        <translation>Colour of uncompressed files</translation>
    </message>
    <message>
        <source>Подсвечивать ромы мапперы которых не поддерживаются Everdrive N8</source>
        <translation>Highlight ROMs whose mapper the Everdrive N8 does not support</translation>
    </message>
    <message>
        <source>Цвет:</source>
        <translation>Colour:</translation>
    </message>
    <message>
        <source>Очишать строку поиска при смене системы</source>
        <translation>Clear the search field when the system changes</translation>
    </message>
    <message>
        <source>Не обновлять список при выборе &quot;All Systems&quot;</source>
        <translation>Do not refresh the list when &quot;All Systems&quot; is chosen</translation>
    </message>
    <message>
        <source>Журнал поиска</source>
        <translation>Search history</translation>
    </message>
    <message>
        <source>Вести журнал поиска</source>
        <translation>Keep a search history</translation>
    </message>
    <message>
        <source>Разделять журнал по системам</source>
        <translation>Separate history per system</translation>
    </message>
    <message>
        <source>Авторазворачивание журнала</source>
        <translation>Open the history automatically</translation>
    </message>
    <message>
        <source>Автозаполнение журнала</source>
        <translation>Autocomplete from the history</translation>
    </message>
    <message>
        <source>Очистить журнал</source>
        <translation>Clear the history</translation>
    </message>
    <message>
        <source>Всегда разворачивать каталог</source>
        <translation>Always expand the catalog</translation>
    </message>
    <message>
        <source>Отображать все системы в режиме каталога</source>
        <translation>Show all systems in catalog view</translation>
    </message>
    <message>
        <source>Подгонять ширину столбцов каталога при прокрутке</source>
        <translation>Fit the catalog&apos;s column widths when scrolling</translation>
    </message>
    <message>
        <source>Порядок регионов:</source>
        <translation>Region order:</translation>
    </message>
    <message>
        <source>Изображения</source>
        <translation>Images</translation>
    </message>
    <message>
        <source>Показывать эскизы скриншотов</source>
        <translation>Show screenshot thumbnails</translation>
    </message>
    <message>
        <source>Пропорционально</source>
        <translation>Keep proportions</translation>
    </message>
    <message>
        <source>Высота обложки:</source>
        <translation>Box art height:</translation>
    </message>
    <message>
        <source>Программы</source>
        <translation>Programs</translation>
    </message>
    <message>
        <source>HEX редактор:</source>
        <translation>Hex editor:</translation>
    </message>
    <message>
        <source>Скины</source>
        <translation>Skins</translation>
    </message>
    <message>
        <source>Использовать скин</source>
        <translation>Use a skin</translation>
    </message>
    <message>
        <source>Язык / Language</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Поиск дубликатов файлов по MD5</source>
        <translation>Find duplicate files by MD5</translation>
    </message>
    <message>
        <source>Добавить папку:</source>
        <translation>Add a folder:</translation>
    </message>
    <message>
        <source>Папки:</source>
        <translation>Folders:</translation>
    </message>
    <message>
        <source>Сравнение двух папок по именам файлов</source>
        <translation>Compare two folders by file names</translation>
    </message>
    <message>
        <source>Папка 1:</source>
        <translation>Folder 1:</translation>
    </message>
    <message>
        <source>Папка 2:</source>
        <translation>Folder 2:</translation>
    </message>
    <message>
        <source>Сравнить</source>
        <translation>Compare</translation>
    </message>
    <message>
        <source>Создать отчет</source>
        <translation>Write a report</translation>
    </message>
    <message>
        <source>Список известных образов для аудитора (DatFile= в KestInfo.cfg)</source>
        <translation>List of known images for the auditor (DatFile= in KestInfo.cfg)</translation>
    </message>
    <message>
        <source>Переименовать</source>
        <translation>Rename</translation>
    </message>
    <message>
        <source>Переименовать и сжать в 7z (KestMerge)</source>
        <translation>Rename and pack into 7z (KestMerge)</translation>
    </message>
    <message>
        <source>Сжать Non Kest файлы в !NonKestNES.7z</source>
        <translation>Pack non-Kest files into !NonKestNES.7z</translation>
    </message>
    <message>
        <source>Удалить исходные файлы после сжатия</source>
        <translation>Delete the originals after packing</translation>
    </message>
    <message>
        <source>Переместить отчеты в папку LOG</source>
        <translation>Move the reports into the LOG folder</translation>
    </message>
    <message>
        <source>По умолчанию</source>
        <translation>Default</translation>
    </message>
    <message>
        <source>Применить значения по умолчанию</source>
        <translation>Apply the default values</translation>
    </message>
    <message>
        <source>Старт</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Выбрать папку и запустить</source>
        <translation>Choose a folder and start</translation>
    </message>
    <message>
        <source>Утилиты перепаковки</source>
        <translation>Repack tools</translation>
    </message>
    <message>
        <source>Перепаковать архивы в 7z формат</source>
        <translation>Repack archives into 7z</translation>
    </message>
    <message>
        <source>Копировать имя до:</source>
        <translation>Copy the name up to:</translation>
    </message>
    <message>
        <source>Удалять исходные файлы</source>
        <translation>Delete the originals</translation>
    </message>
    <message>
        <source>Перепаковать Redump архивы игр в 7z</source>
        <translation>Repack Redump game archives into 7z</translation>
    </message>
    <message>
        <source>7z параметры командной строки</source>
        <translation>7z command line</translation>
    </message>
    <message>
        <source>Умол.</source>
        <translation>Default</translation>
    </message>
    <message>
        <source>Биосы для эмуляторов находятся в папке:</source>
        <translation>Emulator BIOS files are in the folder:</translation>
    </message>
    <message>
        <source>Открыть с помощью</source>
        <translation>Open with</translation>
    </message>
    <message>
        <source>Открыть в HEX редакторе</source>
        <translation>Open in the hex editor</translation>
    </message>
    <message>
        <source>Копировать имя в буфер</source>
        <translation>Copy the name</translation>
    </message>
    <message>
        <source>Разделить на PRG и CHR</source>
        <translation>Split into PRG and CHR</translation>
    </message>
    <message>
        <source>Запись в базе</source>
        <translation>Database entry</translation>
    </message>
    <message>
        <source>Запись в базе и архив</source>
        <translation>Database entry and archive</translation>
    </message>
    <message>
        <source>Обложку</source>
        <translation>Box art</translation>
    </message>
    <message>
        <source>Скриншоты</source>
        <translation>Screenshots</translation>
    </message>
    <message>
        <source>Редактировать</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>Развернуть все</source>
        <translation>Expand all</translation>
    </message>
    <message>
        <source>Свернуть все</source>
        <translation>Collapse all</translation>
    </message>
    <message>
        <source>Искать в Google</source>
        <translation>Search Google</translation>
    </message>
    <message>
        <source>Укажите папку с ромами %1</source>
        <translation>Choose the %1 ROM folder</translation>
    </message>
    <message>
        <source>Файл не найден</source>
        <translation>File not found</translation>
    </message>
    <message>
        <source>DAT файл для Kest%1</source>
        <translation>DAT file for Kest%1</translation>
    </message>
    <message>
        <source>Список известных образов для Kest%1: %2</source>
        <translation>List of known images for Kest%1: %2</translation>
    </message>
    <message>
        <source>Сжать Non Kest файлы в !NonKest%1.7z</source>
        <translation>Pack non-Kest files into !NonKest%1.7z</translation>
    </message>
    <message>
        <source>Не удалось запустить %1: %2</source>
        <translation>Could not start %1: %2</translation>
    </message>
    <message>
        <source>Размер: введите число, перед ним можно поставить знак &lt; или &gt;</source>
        <translation>Size: enter a number, optionally preceded by &lt; or &gt;</translation>
    </message>
    <message>
        <source>Размер: слишком большое число</source>
        <translation>Size: the number is too large</translation>
    </message>
    <message>
        <source>&apos;%1&apos; не является маппером</source>
        <translation>&apos;%1&apos; is not a mapper</translation>
    </message>
    <message>
        <source>Записи не найдены!</source>
        <translation>No entries found!</translation>
    </message>
    <message>
        <source><byte value="xd"/>
В «All Systems» входят только платформы, отмеченные на странице «Платформы».</source>
        <translation><byte value="xd"/>
&quot;All Systems&quot; takes only the platforms ticked on the &quot;Platforms&quot; page.</translation>
    </message>
    <message>
        <source><byte value="xd"/>
Отметьте там платформы с играми: %1</source>
        <translation><byte value="xd"/>
Tick the platforms with games there: %1</translation>
    </message>
    <message>
        <source>Загружаю - %1</source>
        <translation>Loading - %1</translation>
    </message>
    <message>
        <source>Не удалось открыть браузер: в системе не задан браузер по умолчанию или он не запускается. Откройте адрес вручную:<byte value="xd"/>
%1</source>
        <translation>Could not open a browser: no default browser is set or it does not start. Open the address yourself:<byte value="xd"/>
%1</translation>
    </message>
    <message>
        <source>Выберите каталог для извлечения</source>
        <translation>Choose the folder to extract into</translation>
    </message>
    <message>
        <source>Извлечение в <byte value="xd"/>
%1</source>
        <translation>Extracting into <byte value="xd"/>
%1</translation>
    </message>
    <message>
        <source>Извлечение прервано. Извлечено игр: %1 из %2 в %3</source>
        <translation>Extraction stopped. Games extracted: %1 of %2 into %3</translation>
    </message>
    <message>
        <source>Извлечение завершено. Извлечено игр: %1 из %2 в %3</source>
        <translation>Extraction finished. Games extracted: %1 of %2 into %3</translation>
    </message>
    <message>
        <source>Укажите папку с архивами игр</source>
        <translation>Choose the folder of game archives</translation>
    </message>
    <message>
        <source>Укажите папку назначения</source>
        <translation>Choose the destination folder</translation>
    </message>
    <message>
        <source>Папки совпадают</source>
        <translation>Same folders</translation>
    </message>
    <message>
        <source>Папка назначения не должна совпадать с исходной папкой,<byte value="xd"/>
укажите пожалуйста другую папку назначения.</source>
        <translation>The destination folder must differ from the source folder,<byte value="xd"/>
please choose another destination folder.</translation>
    </message>
    <message>
        <source>Папка назначения не должна совпадать с исходной папкой,<byte value="xd"/>
укажите пожалуйста другую папку</source>
        <translation>The destination folder must differ from the source folder,<byte value="xd"/>
please choose another folder</translation>
    </message>
    <message>
        <source>Не удалось записать файл %1: %2</source>
        <translation>Could not write the file %1: %2</translation>
    </message>
    <message>
        <source>%1 - повтор пути!</source>
        <translation>%1 - this folder is listed already!</translation>
    </message>
    <message>
        <source>Поиск дубликатов</source>
        <translation>Find duplicates</translation>
    </message>
    <message>
        <source>Список папок пуст</source>
        <translation>The folder list is empty</translation>
    </message>
    <message>
        <source>В папках нет файлов!</source>
        <translation>The folders hold no files!</translation>
    </message>
    <message>
        <source>Сканирование</source>
        <translation>Scanning</translation>
    </message>
    <message numerus="yes">
        <source>Найдено %n файлов ... анализирую</source>
        <translation>
            <numerusform>Found %n file ... analysing</numerusform>
            <numerusform>Found %n files ... analysing</numerusform>
        </translation>
    </message>
    <message>
        <source>Не удалось прочитать: %1</source>
        <translation>Could not read: %1</translation>
    </message>
    <message>
        <source>Дубликатов файлов не найдено</source>
        <translation>No duplicate files found</translation>
    </message>
    <message>
        <source>Не указаны или не верны пути директорий</source>
        <translation>The folder paths are missing or wrong</translation>
    </message>
    <message>
        <source>Сравнение двух папок</source>
        <translation>Compare two folders</translation>
    </message>
    <message>
        <source>Выберите папку для сохранения</source>
        <translation>Choose a folder to save into</translation>
    </message>
    <message>
        <source>Запуск программы не возможен, т.к. отсутствует 7z.dll</source>
        <translation>The program cannot start: the 7z library is missing</translation>
    </message>
    <message>
        <source>Биосы для эмуляторов находятся в папке:<byte value="xd"/>
%1</source>
        <translation>Emulator BIOS files are in the folder:<byte value="xd"/>
%1</translation>
    </message>
    <message>
        <source>Копирование [%1] %2</source>
        <translation>Copying [%1] %2</translation>
    </message>
    <message>
        <source>Удалить запись в базе ?</source>
        <translation>Delete the database entry?</translation>
    </message>
    <message>
        <source>Удаляю запись в базе</source>
        <translation>Deleting the database entry</translation>
    </message>
    <message>
        <source>Удалить запись в базе и архив ?</source>
        <translation>Delete the database entry and the archive?</translation>
    </message>
    <message>
        <source>Удаляю запись в базе и архив</source>
        <translation>Deleting the database entry and the archive</translation>
    </message>
    <message>
        <source>Удалить запись в базе и папку ?</source>
        <translation>Delete the database entry and the folder?</translation>
    </message>
    <message>
        <source>Удаляю запись в базе и папку</source>
        <translation>Deleting the database entry and the folder</translation>
    </message>
    <message>
        <source>Удалить обложку ?</source>
        <translation>Delete the box art?</translation>
    </message>
    <message>
        <source>Удаляю обложку</source>
        <translation>Deleting the box art</translation>
    </message>
    <message>
        <source>Удалить скриншоты ?</source>
        <translation>Delete the screenshots?</translation>
    </message>
    <message>
        <source>Удаляю скриншоты</source>
        <translation>Deleting the screenshots</translation>
    </message>
    <message>
        <source>Удалить  ?</source>
        <translation>Delete?</translation>
    </message>
    <message>
        <source>Удаляю </source>
        <translation>Deleting</translation>
    </message>
    <message numerus="yes">
        <source>Удалить %n записей ?</source>
        <translation>
            <numerusform>Delete %n entry?</numerusform>
            <numerusform>Delete %n entries?</numerusform>
        </translation>
    </message>
    <message>
        <source>Удалить %1</source>
        <translation>Delete %1</translation>
    </message>
    <message>
        <source>Номер записи «%1» не является целым числом</source>
        <translation>The record number &quot;%1&quot; is not a whole number</translation>
    </message>
    <message>
        <source>Метаданные (офлайн)</source>
        <translation>Metadata (offline)</translation>
    </message>
    <message>
        <source>[только информация, из импортированных списков]</source>
        <translation>[info only, from imported lists]</translation>
    </message>
    <message>
        <source>Обложки по имени DAT</source>
        <translation>Box art by DAT name</translation>
    </message>
</context>
<context>
    <name>TfrmDatCheck</name>
    <message>
        <source>Проверка по DAT</source>
        <translation>Verify by DAT</translation>
    </message>
    <message>
        <source>Для каждой платформы выберите один или несколько DAT-файлов. Проверка сравнивает размеры и CRC-32 файлов из каталога, архивы не распаковываются.</source>
        <translation>Choose one or more DAT files for each platform. Verify compares the sizes and CRC-32 of the files in the catalog; archives are not unpacked.</translation>
    </message>
    <message>
        <source>Проверить</source>
        <translation>Verify</translation>
    </message>
    <message>
        <source>Стоп</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Переименовать по DAT</source>
        <translation>Rename by DAT</translation>
    </message>
    <message>
        <source>Архивы, найденные под другим именем, получают имя игры из DAT; существующие файлы не заменяются</source>
        <translation>Archives found under another name get the game&apos;s name from the DAT; existing files are not replaced</translation>
    </message>
    <message>
        <source>Отменить переименование</source>
        <translation>Undo rename</translation>
    </message>
    <message>
        <source>Закрыть</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Выбрать…</source>
        <translation>Choose…</translation>
    </message>
    <message>
        <source>Очистить</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>%1 (не читается)</source>
        <translation>%1 (unreadable)</translation>
    </message>
    <message>
        <source>DAT не выбран</source>
        <translation>No DAT chosen</translation>
    </message>
    <message>
        <source>DAT-файлы для %1</source>
        <translation>DAT files for %1</translation>
    </message>
    <message>
        <source>DAT (*.dat *.xml);;Все файлы (*)</source>
        <translation>DAT (*.dat *.xml);;All files (*)</translation>
    </message>
    <message>
        <source>Выберите DAT-файлы хотя бы для одной платформы</source>
        <translation>Choose DAT files for at least one platform</translation>
    </message>
    <message>
        <source>Проверка…</source>
        <translation>Verifying…</translation>
    </message>
    <message>
        <source>Проверка: %1</source>
        <translation>Verifying: %1</translation>
    </message>
    <message>
        <source>Проверка по DAT: %1</source>
        <translation>Verify by DAT: %1</translation>
    </message>
    <message>
        <source>Нет архивов, найденных под другим именем: сначала выполните проверку</source>
        <translation>No archives found under another name: run the verify first</translation>
    </message>
    <message>
        <source>Переименование по DAT</source>
        <translation>Rename by DAT</translation>
    </message>
    <message>
        <source>Переименовать архивы по именам игр из DAT: %1?</source>
        <translation>Rename archives to the game names from the DAT: %1?</translation>
    </message>
    <message>
        <source>%1: переименовано %2, отказано %3, имён исправлено %4; журнал: %5</source>
        <translation>%1: renamed %2, refused %3, names fixed %4; log: %5</translation>
    </message>
    <message>
        <source>%1: возвращено прежних имён %2; журнал: %3</source>
        <translation>%1: old names restored %2; log: %3</translation>
    </message>
    <message>
        <source>Нечего отменять</source>
        <translation>Nothing to undo</translation>
    </message>
    <message>
        <source>Отмена переименования</source>
        <translation>Undo rename</translation>
    </message>
</context>
<context>
    <name>Update</name>
    <message>
        <source>Сервер обновлений не задан: проверка обновления пропущена</source>
        <translation>No update server set: the update check was skipped</translation>
    </message>
    <message>
        <source>ОШИБКА ОБНОВЛЕНИЯ</source>
        <translation>UPDATE ERROR</translation>
    </message>
    <message>
        <source>Эта сборка программы не устанавливает обновления: проверка обновления пропущена</source>
        <translation>This build of the program installs no updates: the update check was skipped</translation>
    </message>
    <message>
        <source>Проверка обновления...</source>
        <translation>Checking for updates...</translation>
    </message>
    <message>
        <source>%1 Программа продолжит работу без обновления. (%2)</source>
        <translation>%1 The program goes on without the update. (%2)</translation>
    </message>
    <message>
        <source>Не удалось создать файл %1: %2</source>
        <translation>Could not create the file %1: %2</translation>
    </message>
    <message>
        <source>Ошибка записи в файл %1: %2</source>
        <translation>Error writing the file %1: %2</translation>
    </message>
    <message>
        <source>Не удалось записать %1</source>
        <translation>Could not write %1</translation>
    </message>
    <message>
        <source>Vantorel v.%1<byte value="xd"/>
%2<byte value="xd"/>
Обновить ?</source>
        <translation>Vantorel v.%1<byte value="xd"/>
%2<byte value="xd"/>
Update?</translation>
    </message>
    <message>
        <source>Обновление v.%1</source>
        <translation>Update v.%1</translation>
    </message>
    <message>
        <source>Обновление Vantorel v.%1</source>
        <translation>Vantorel update v.%1</translation>
    </message>
    <message>
        <source>Загрузка обновления v.%1 отменена</source>
        <translation>Download of update v.%1 cancelled</translation>
    </message>
    <message>
        <source>Не удалось загрузить обновление Vantorel v.%1 с сервера обновлений.</source>
        <translation>Could not download the Vantorel update v.%1 from the update server.</translation>
    </message>
    <message>
        <source>Обновление отклонено: %1</source>
        <translation>Update refused: %1</translation>
    </message>
    <message>
        <source>Обновление</source>
        <translation>Updating</translation>
    </message>
    <message>
        <source>Не удалось установить обновление Vantorel v.%1.</source>
        <translation>Could not install the Vantorel update v.%1.</translation>
    </message>
    <message>
        <source>Проверка обновления остановлена</source>
        <translation>Update check stopped</translation>
    </message>
    <message>
        <source>Не удалось проверить обновление: сервер обновлений не ответил.</source>
        <translation>Could not check for updates: the update server did not answer.</translation>
    </message>
    <message>
        <source>Не удалось проверить обновление.</source>
        <translation>Could not check for updates.</translation>
    </message>
    <message>
        <source>Не удалось проверить обновление: сервер обновлений не ответил. Программа продолжит работу без обновления. (%1)</source>
        <translation>Could not check for updates: the update server did not answer. The program goes on without the update. (%1)</translation>
    </message>
</context>
<context>
    <name>UpdateInstall</name>
    <message>
        <source>Обновление отклонено: %1</source>
        <translation>Update refused: %1</translation>
    </message>
    <message>
        <source>Обновление отклонено: файл вне папки программы: %1</source>
        <translation>Update refused: a file outside the program folder: %1</translation>
    </message>
    <message>
        <source>Обновление: не распакованы %1</source>
        <translation>Update: not unpacked: %1</translation>
    </message>
    <message>
        <source>Не удалось прочитать %1: %2</source>
        <translation>Could not read %1: %2</translation>
    </message>
</context>
<context>
    <name>VersionAnswer</name>
    <message>
        <source>Ответ сервера обновлений слишком велик</source>
        <translation>The update server&apos;s answer is too large</translation>
    </message>
    <message>
        <source>Ошибка при проверке обновления !<byte value="xd"/>
Код: %1</source>
        <translation>Update check failed!<byte value="xd"/>
Code: %1</translation>
    </message>
</context>
</TS>
