#!/usr/bin/env bash
# Keeps one name for each setting number: the settings model is addressed by
# number, and a number named again in some file reads as a right name even
# when it is the wrong number. Fails naming each named constant outside
# framework/settings/setting_ids.h that holds a setting number: any 32-bit
# constant (or array of them) named ...Id or ...Ids, and any DWORD constant
# whose value the header names. scripts/setting_ids_allowlist.txt lists the
# ...Id constants that are not setting numbers (dialogs, strings, fonts).
# Also fails when the header gives a number two names or a name two numbers.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
files=$("$root/scripts/source_files.sh" '*.cpp' '*.h')
perl -e '
use strict; use warnings;
my ($header, $allowFile) = ("framework/settings/setting_ids.h", "scripts/setting_ids_allowlist.txt");
my (%number, %name, $bad);
open my $h, "<", $header or die "$header: $!\n";
while (<$h>) {
    next unless /constexpr\s+DWORD\s+(\w+)\s*=\s*(0x[0-9A-Fa-f]+|\d+)/;
    my ($n, $raw) = ($1, $2);
    my $v = $raw =~ /^0x/ ? hex($raw) : $raw;
    if (exists $name{$v}) { print "$header:$.: $n: $v is already named $name{$v}\n"; $bad = 1; }
    if (exists $number{$n}) { print "$header:$.: $n is already $number{$n}\n"; $bad = 1; }
    $name{$v} = $n; $number{$n} = $v;
}
my %allowed;
open my $a, "<", $allowFile or die "$allowFile: $!\n";
while (<$a>) { s/#.*//; next unless /^\s*(\S+)\s+(\w+)/; $allowed{"$1 $2"} = 1; }
my $types = qr/DWORD|ULONG|LONG|UINT|int|unsigned|uint32_t|int32_t/;
while (my $file = <STDIN>) {
    chomp $file;
    next if $file eq $header;
    open my $f, "<", $file or next;
    my @lines = <$f>;
    for (my $i = 0; $i < @lines; ++$i) {
        next unless $lines[$i] =~ /^\s*(?:(?:static|inline)\s+)*(?:constexpr|const)\s+(?:static\s+)?($types)\s+(k\w+)\s*(\[\s*\w*\s*\])?\s*=\s*(.*)/;
        my ($type, $n, $array, $init) = ($1, $2, $3, $4);
        my $j = $i;
        while ($init !~ /;/ && $j + 1 < @lines) { $init .= $lines[++$j]; }
        $init =~ s/\/\/[^\n]*//g;
        my @values = map { /^0x/i ? hex($_) : $_ } ($init =~ /(?<![\w.])(0x[0-9A-Fa-f]+|\d+)(?![\w.])/g);
        next unless @values;
        my $named = grep { exists $name{$_} } @values;
        my $refused = $n =~ /Ids?$/ || ($type eq "DWORD" && $named);
        next if !$refused || $allowed{"$file $n"};
        printf "%s:%d: %s: setting numbers take their names from %s\n", $file, $i + 1, $n, $header;
        $bad = 1;
    }
}
exit($bad ? 1 : 0);
' <<< "$files"
