#!/usr/bin/env bash
# Fails when a source file of the window program has a string literal with a Cyrillic letter
# outside a translation call (tr, QCoreApplication::translate, QT_TR_NOOP, QT_TRANSLATE_NOOP):
# such a text would stay Russian in English. Data texts (pages of Russian sites, values the
# catalog keeps, ...) are listed in tests/untranslated_literals.txt, one a line:
#   <file under the source tree><TAB><the literal as written between its quotes><TAB><why>
# where a literal "*" stands for every Russian literal of a file that holds data only.
# An entry that no longer matches a literal fails too, so the list stays short and true.
# Usage: literals_translated.sh <source tree> [allow-list]
set -euo pipefail
top=$1
allow=${2:-$top/tests/untranslated_literals.txt}
cd "$top"
find vantorel -type f \( -name '*.cpp' -o -name '*.h' \) | LC_ALL=C sort | perl -CSD -Mstrict -Mwarnings -e '
my $allowFile = shift;
my %allowed; # "file\tliteral" -> times matched
open(my $af, "<:encoding(UTF-8)", $allowFile) or die "cannot read $allowFile: $!\n";
my $bad = 0;
while (my $l = <$af>) {
    chomp $l;
    next if $l =~ /^\s*(#|$)/;
    my ($file, $lit, $why) = split /\t/, $l, 3;
    if (!defined $why || $why !~ /\S/) { print "$allowFile: an entry without its reason: $l\n"; $bad = 1; next; }
    $allowed{"$file\t$lit"} = 0;
}
close $af;
my %translation = map { $_ => 1 } qw(tr translate QT_TR_NOOP QT_TRANSLATE_NOOP QT_TR_N_NOOP QT_TRANSLATE_N_NOOP);
my @found;
while (my $file = <STDIN>) {
    chomp $file;
    open(my $f, "<:encoding(UTF-8)", $file) or die "cannot read $file: $!\n";
    local $/;
    my $src = <$f>;
    close $f;
    my @calls;       # one entry per open parenthesis: the name called, if any
    my $ident = "";  # the last identifier, while nothing but space follows it
    my $line = 1;
    my $n = length $src;
    for (my $i = 0; $i < $n; ) {
        my $c = substr($src, $i, 1);
        if ($c eq "\n") { $line++; $i++; next; }
        if ($c eq "/" && substr($src, $i, 2) eq "//") {
            my $e = index($src, "\n", $i);
            $i = $e < 0 ? $n : $e;
            next;
        }
        if ($c eq "/" && substr($src, $i, 2) eq "/*") {
            my $e = index($src, "*/", $i + 2);
            $e = $e < 0 ? $n : $e + 2;
            $line += (substr($src, $i, $e - $i) =~ tr/\n//);
            $i = $e;
            next;
        }
        if ($c eq "\"") {
            my $start = $line;
            my $text;
            if ($ident =~ /^(?:u8|u|U|L)?R$/) { # raw literal: R"delim( ... )delim"
                my $open = index($src, "(", $i);
                my $delim = substr($src, $i + 1, $open - $i - 1);
                my $close = index($src, ")$delim\"", $open);
                $text = substr($src, $open + 1, $close - $open - 1);
                $i = $close + length($delim) + 2;
            } else {
                my $j = $i + 1;
                while ($j < $n) {
                    my $d = substr($src, $j, 1);
                    if ($d eq "\\") { $j += 2; next; }
                    last if $d eq "\"" || $d eq "\n";
                    $j++;
                }
                $text = substr($src, $i + 1, $j - $i - 1);
                $i = $j + 1;
            }
            $line += ($text =~ tr/\n//);
            if ($text =~ /\p{Cyrillic}/ && !grep { $translation{$_} } @calls) {
                my $key = "$file\t$text";
                if (exists $allowed{$key}) { $allowed{$key}++; }
                elsif (exists $allowed{"$file\t*"}) { $allowed{"$file\t*"}++; }
                else { push @found, "$file:$start: \"$text\""; }
            }
            $ident = "";
            next;
        }
        if ($c eq "\x27") { # a character literal, or a digit separator (1\x27000)
            if ($i > 0 && substr($src, $i - 1, 1) =~ /[0-9A-Fa-f]/ && substr($src, $i + 1, 1) =~ /[0-9A-Fa-f]/
                && $ident eq "") { $i++; next; }
            my $j = $i + 1;
            while ($j < $n) {
                my $d = substr($src, $j, 1);
                if ($d eq "\\") { $j += 2; next; }
                last if $d eq "\x27" || $d eq "\n";
                $j++;
            }
            $i = $j + 1;
            $ident = "";
            next;
        }
        if ($c =~ /[A-Za-z_]/) {
            my ($word) = substr($src, $i) =~ /^([A-Za-z_0-9]+)/;
            $ident = $word;
            $i += length $word;
            next;
        }
        if ($c eq "(") { push @calls, $ident; $ident = ""; $i++; next; }
        if ($c eq ")") { pop @calls; $ident = ""; $i++; next; }
        $ident = "" unless $c =~ /\s/;
        $i++;
    }
}
if (@found) {
    print "Russian texts outside a translation call (put them through tr()/QCoreApplication::translate,\n";
    print "or, for a data text, list them with the reason in tests/untranslated_literals.txt):\n";
    print "$_\n" for @found;
    $bad = 1;
}
for my $k (sort keys %allowed) {
    next if $allowed{$k};
    my ($file, $lit) = split /\t/, $k, 2;
    print "$allowFile: no such literal any more in $file: \"$lit\" (remove the entry)\n";
    $bad = 1;
}
print "every Russian literal is translated or listed as data\n" unless $bad;
exit $bad;
' "$allow"
