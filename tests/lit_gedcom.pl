#!/usr/bin/perl
# Reads a GEDCOM file with the Gedcom module of CPAN (libgedcom-perl), checks
# it against that module's grammar of the given GEDCOM version, and prints the
# name of every individual, one a line, in UTF-8. Exit 0 when the module
# found nothing to say, 1 otherwise (its warnings on the error output), 77
# when the module is not installed.
use strict;
use warnings;

BEGIN {
  unless (eval { require Gedcom; 1 }) {
    print STDERR "module Gedcom absent (paquet libgedcom-perl)\n";
    exit 77;
  }
}

my ($fichier, $version) = @ARGV;
my @avertissements;
local $SIG{__WARN__} = sub { push @avertissements, @_ };
my $ged = Gedcom->new(gedcom_file => $fichier, grammar_version => $version, read_only => 1);
my $valide = $ged->validate;
binmode STDOUT;  # the names as the file holds them, UTF-8 bytes
print $_->name, "\n" for $ged->individuals;
print STDERR @avertissements;
exit($valide && !@avertissements ? 0 : 1);
