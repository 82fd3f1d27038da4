# shellcheck shell=sh
# Sourced: the table of the build targets, cmake/targets.tsv, for the
# scripts that need their facts, in the project that targets_project names
# (by default the current folder).
#
#   targets COLUMN [CONDITION]...   COLUMN of each row that meets every
#                                   CONDITION (COLUMN=VALUE or
#                                   COLUMN!=VALUE), in the table's order,
#                                   apart by spaces
#
# It fails, saying why, on a column that the table has not, where no row
# meets the conditions (a script that asks for the targets needs some) and
# on a row whose cells are not its header's, as cmake/targets.cmake and
# cmake/targets.py do.
targets() {
	awk '
		function fail(why) {
			print "targets.sh: cmake/targets.tsv has " why > "/dev/stderr"
			failed = 1
			exit 1
		}
		BEGIN {
			FS = "\t"
			want = ARGV[1]
			ARGV[1] = ""
			for (i = 2; i < ARGC - 1; i++) {
				condition[++conditions] = ARGV[i]
				split(ARGV[i], part, "!?=")
				name[conditions] = part[1]
				value[conditions] = part[2]
				differs[conditions] = ARGV[i] ~ /!=/
				ARGV[i] = ""
			}
		}
		/^#/ || /^$/ { next }
		!header {
			header = 1
			for (i = 1; i <= NF; i++) column[$i] = i
			if (!(want in column)) fail("no column " want)
			for (i = 1; i <= conditions; i++)
				if (!(name[i] in column)) fail("no column " name[i])
			next
		}
		NF != length(column) { fail("a row of " NF " cells, its header " length(column) ": " $1) }
		{
			for (i = 1; i <= conditions; i++)
				if (($column[name[i]] == value[i]) == differs[i]) next
			out = out (found++ ? " " : "") $column[want]
		}
		END {
			if (failed) exit 1
			if (!found) {
				where = ""
				for (i = 1; i <= conditions; i++) where = where (i > 1 ? " and " : " where ") condition[i]
				fail("no row" where)
			}
			print out
		}
	' "$@" "${targets_project:-.}/cmake/targets.tsv"
}
