#!/usr/bin/env bash
# Keeps one name for each setting number: the settings model is addressed by
# number, and a number named again in some file reads as a right name even
# when it is the wrong number. Fails naming each constant outside
# framework/settings/setting_ids.h that names a setting number again, in
# whatever spelling: a #define, an enum member, a constant of any type, an
# array or std::array of them. Such a constant is
# - a second name for one of the header's names (kCopiesId = setting::duplex);
# - named ...Id or ...Ids (or ..._ID) with a number for its value;
# - a number the header names, or a list holding one, that a file of the
#   settings model (one naming setting::... or including a settings header)
#   gives where the tree gives setting numbers: as the same argument of the
#   same call (value(document, kBinding) as value(document, setting::duplex)),
#   or through a loop over the list.
# The type decides nothing: scripts/setting_ids_allowlist.txt names the
# constants that are no setting numbers, each with the reason, and an entry
# the check does not need fails. Also fails when the header gives a number
# two names or a name two numbers.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
files=$("$root/scripts/source_files.sh" '*.cpp' '*.h')
program=$(cat <<'PERL'
use strict; use warnings; no warnings "portable";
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
open my $list, "<", $allowFile or die "$allowFile: $!\n";
while (<$list>) { s/#.*//; next unless /^\s*(\S+)\s+(\w+)/; $allowed{"$1 $2"} = $.; }
my %excused;

# Calls that take no setting number, though a setting number may pass
# through them as it may pass through any value.
my %anyValue = map { $_ => 1 } qw(make_unique make_shared emplace_back push_back insert find count
    max min pair EXPECT_EQ EXPECT_NE ASSERT_EQ ASSERT_NE Values);
my %keyword = map { $_ => 1 } qw(if for while switch return sizeof const override noexcept final else do try new
    throw case delete);
my $number = qr/(?<![\w.])(0[xX][0-9A-Fa-f]+|\d+)[uUlL]*(?![\w.])/;
# Words of a type or a cast, which leave a number a number (DWORD{253}).
my $typeWord = qr/\b(?:static_cast|std|u?int\d+_t|size_t|unsigned|signed|int|long|short|char|[A-Z][A-Z0-9_]*)\b/;

# place CODE POS: what the expression at POS is given to, through any cast:
# "call/N/M" for argument N of M of a call or of a named type's braces, ""
# for anything else (an unnamed list, an operand, a statement of its own).
sub place {
    my ($code, $pos) = @_;
    my $from = $pos > 4000 ? $pos - 4000 : 0;
    my $back = reverse substr($code, $from, $pos - $from);
    my ($depth, $commas) = (0, 0);
    while ($back =~ /([()\[\]{},;?])/g) {
        my $c = $1;
        if ($c eq ')' || $c eq ']' || $c eq '}') { ++$depth; next; }
        if ($c eq '(' || $c eq '[' || $c eq '{') {
            if ($depth) { --$depth; next; }
            return "" if $c eq '[';
            my $at = $pos - pos($back);
            my $before = substr($code, $at > 200 ? $at - 200 : 0, $at > 200 ? 200 : $at);
            my ($type, $call) = $before =~ /(?:(\w+)[\s*&]+)?(\w+)\s*(?:<[^<>;]*>)?\s*$/;
            return "" if !defined $call || $keyword{$call} || $anyValue{$call};
            my $callAt = $at - length($before) + $-[2];
            my $arguments = $commas + argumentsAfter($code, $pos);
            return place($code, $callAt) if $call =~ /^$typeWord$/ && $arguments == 1;
            $call = $type if defined $type && !$keyword{$type};  # a variable made from the arguments
            return "$call/$commas/$arguments";
        }
        next if $depth;
        return "" if $c ne ',';
        ++$commas;
    }
    return "";
}

# argumentsAfter CODE POS: how many arguments follow the one at POS before
# its call's closing bracket, that one included.
sub argumentsAfter {
    my ($code, $pos) = @_;
    my $ahead = substr($code, $pos, 4000);
    my ($depth, $count) = (0, 1);
    while ($ahead =~ /([()\[\]{},;])/g) {
        my $c = $1;
        if ($c eq '(' || $c eq '[' || $c eq '{') { ++$depth; next; }
        if ($c eq ')' || $c eq ']' || $c eq '}') { last unless $depth--; next; }
        last if $c eq ';';
        ++$count if $c eq ',' && !$depth;
    }
    return $count;
}

# The files, their code without comments and strings, and the places the
# tree gives the header's names to.
my (%code, %usesSettings, %settingPlace, %includers);
my @files = grep { $_ ne $header } map { chomp; $_ } <STDIN>;
for my $file (@files) {
    open my $f, "<", $file or next;
    local $/; my $text = <$f>;
    $usesSettings{$file} = $text =~ /\bsetting::\w|#\s*include\s+"[^"]*setting/;
    $includers{$1}{$file} = 1 while $text =~ m{#\s*include\s+"(?:[^"]*/)?([^"/]+\.h)"}g;
    my $code = $text =~ s{//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|'(?:\\.|[^'\\\n])*'}
                         {$& =~ s/[^\n]/ /gr}gser;
    $code{$file} = $code;
    while ($code =~ /\bsetting::\w+/g) {
        my $at = place($code, $-[0]);
        $settingPlace{$at} = 1 if $at ne "";
    }
}

# usedAsSetting FILE NAME START END: whether code in FILE (or, for a header,
# in the files that include it) gives NAME, or an element of it, where the
# tree gives setting numbers.
sub usedAsSetting {
    my ($file, $n, $start, $end) = @_;
    my ($base) = $file =~ m{([^/]+)$};
    my @users = $file =~ /\.h$/ ? ($file, sort keys %{$includers{$base} // {}}) : ($file);
    for my $user (@users) {
        my $code = $code{$user} // next;
        next unless $usesSettings{$user};
        while ($code =~ /\b\Q$n\E\b/g) {
            my $at = $-[0];
            next if $user eq $file && $at >= $start && $at < $end;
            return 1 if $settingPlace{place($code, $at)};
        }
        while ($code =~ /\bfor\s*\([^;()]*?\b(\w+)\s*:\s*\Q$n\E\s*\)/g) {
            my ($each, $bodyAt) = ($1, pos($code));
            next unless substr($code, $bodyAt, 4000) =~ /^\s*+(?:(\{(?:[^{}]++|(?1))*+\})|[^;{]*;)/;
            my $body = $&;
            while ($body =~ /\b\Q$each\E\b(?!\s*(?:\.|->))/g) {
                return 1 if $settingPlace{place($code, $bodyAt + $-[0])};
            }
        }
    }
    return 0;
}

# valuesOf INIT: the numbers of an initialiser that is a number or a list of
# numbers (each perhaps cast or braced); none for anything computed.
sub valuesOf {
    my ($init) = @_;
    my $bare = $init =~ s/$typeWord|::|<[^<>]*>//gr;
    return () if $bare =~ s/$number//gr =~ /[\w+\-*\/|&^~<>%!?:.]/;
    return map { /^0x/i ? hex($_) : $_ } ($init =~ /$number/g);
}

# judge FILE POS NAME INIT END: fails when the constant NAME defined at POS
# (its definition ending at END) names a setting number again.
sub judge {
    my ($file, $pos, $n, $init, $end) = @_;
    my @values = valuesOf($init);
    my $alias = $init =~ /^\s*[({]?\s*(?:static_cast<[\w:\s]+>\s*\(\s*|$typeWord\s*[({]\s*)?
                           setting::\w+\s*[)}]*\s*$/x;
    my $idName = $n =~ /(?:Ids?|_IDS?)$/ && @values;
    my $setting = (grep { exists $name{$_} } @values) && usedAsSetting($file, $n, $pos, $end);
    return unless $alias || $idName || $setting;
    return $excused{"$file $n"} = 1 if $allowed{"$file $n"};
    my $line = 1 + (substr($code{$file}, 0, $pos) =~ tr/\n//);
    printf "%s:%d: %s: setting numbers take their names from %s\n", $file, $line, $n, $header;
    $bad = 1;
}

my $type = qr/(?:(?:unsigned|signed|long|short|const|volatile)\s+)*[\w:]+(?:\s*<[^;={}]*?>)?
              (?:\s+(?:long|int|short|char|const))*[\s*&]*?/x;
for my $file (@files) {
    my $code = $code{$file} // next;
    while ($code =~ /^[ \t]*#[ \t]*define[ \t]+(\w+)[ \t]+([^\n]*)/mg) {
        judge($file, $-[1], $1, $2, $+[0]);
    }
    while ($code =~ /\benum\b(?:\s+(?:class|struct))?(?:\s+\w+)?(?:\s*:\s*[\w:\s]+?)?\s*\{([^{}]*)\}/g) {
        my ($body, $bodyAt, $end) = ($1, $-[1], $+[0]);
        while ($body =~ /(\w+)\s*=\s*([^,]+)/g) { judge($file, $bodyAt + $-[1], $1, $2, $end); }
    }
    while ($code =~ /^[ \t]*(?:(?:static|inline|extern|constinit)\s+)*(?:constexpr|const)\s+(?:(?:static|inline)\s+)*
                     $type\s*\b(\w+)\s*(?:\[[^\]]*\]\s*)?(?:=|(?=\{))/mgx) {
        my ($n, $nameAt, $from) = ($1, $-[1], $+[0]);
        my $rest = substr($code, $from, 4000);
        next unless $rest =~ /^((?:[^;{}()]++|(\{(?:[^{}]++|(?2))*\})|(\((?:[^()]++|(?3))*\)))*);/;
        judge($file, $nameAt, $n, $1, $from + length($1));
    }
}
# An entry the check no longer needs would excuse a later constant of that
# name unseen.
for my $entry (sort { $allowed{$a} <=> $allowed{$b} } grep { !$excused{$_} } keys %allowed) {
    print "$allowFile:$allowed{$entry}: $entry names no constant that needs excusing\n";
    $bad = 1;
}
exit($bad ? 1 : 0);
PERL
)
perl -e "$program" <<< "$files"
