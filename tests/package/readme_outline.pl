#!/usr/bin/perl
# Prints the outline of a README that a translation keeps: per section (the
# text before the first "## " heading is section 0), the number of
# paragraphs and list items, the commands (indented lines, in order), the
# code spans, link and image targets, and the terms that no translation
# changes: words with two capitals or a digit (DISPLAY, exFAT, ext4, UTF-8,
# 1,880), taken from the prose outside code spans and links. Placeholders in
# brackets ([FOLDER], [フォルダ]) read as […], and their words are no terms;
# the two READMEs' links to each other read as README.
#   readme_outline.pl README
use strict;
use warnings;

# Each line names its section, so that a difference shows where it is.
my ($section, @commands, %code, %terms, %targets, $paragraphs, $items, $inText);
sub flush {
    return unless defined $section;
    print map { "section $section: $_\n" } "$paragraphs paragraphs, $items list items",
        map({ "command $_" } @commands), map({ "code $_" } sort keys %code),
        map({ "target $_" } sort keys %targets), map({ "term $_" } sort keys %terms);
}
sub start {
    flush();
    ($section, $paragraphs, $items, $inText) = (@_, 0, 0, 0);
    @commands = ();
    %code = %terms = %targets = ();
}
sub placeholders { my $s = shift; $s =~ s/\[[^]]*\]/[…]/g; return $s; }

open(my $in, '<', $ARGV[0]) or die "$ARGV[0]: $!\n";
my @lines = <$in>;
# A placeholder's word in the prose ("with FOLDER selected") is translated too.
my %placeholder = map { $_ => 1 } join('', @lines) =~ /\[([A-Z_]+)\]/g;
start(0);
my $headings = 0;
for my $line (@lines) {
    chomp $line;
    if ($line =~ /^## /) { start(++$headings); next; }
    if ($line =~ /^\s*$/) { $inText = 0; next; }
    if ($line =~ /^    \S/) { # a command
        $line =~ s/^\s+//;
        push @commands, placeholders($line);
        $inText = 0;
        next;
    }
    if ($line =~ /^- /) { ++$items; $inText = 1; }
    elsif (!$inText) { ++$paragraphs; $inText = 1; }

    $code{placeholders($1)} = 1 while $line =~ /`([^`]*)`/g;
    $line =~ s/`[^`]*`/ /g;
    while ($line =~ /!?\[[^]]*\]\(([^)]*)\)/g) {
        (my $target = $1) =~ s/^README(\.ja)?\.md$/README/;
        $targets{$target} = 1;
    }
    $line =~ s/!?\[[^]]*\]\([^)]*\)/ /g;
    for my $word ($line =~ /[A-Za-z0-9][A-Za-z0-9_.+]*/g) {
        $word =~ s/[.+]+$//;
        $terms{$word} = 1
            if ($word =~ /[0-9]/ || $word =~ /[A-Z].*[A-Z]/) && !$placeholder{$word};
    }
}
flush();
