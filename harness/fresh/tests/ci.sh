#!/bin/sh
# CI's script, .ci/run, on machines that a stand-in for harness/fresh/freshcheck
# plays, each passing or failing and giving its SHA256SUMS, as a table of
# cases says: it must pass exactly when every machine passes and their
# packages are the same but for the records of the build, and show what the
# samples' machines said, also where a machine failed.
# Usage: ci.sh PROJECT
set -eu
project=$1
harness=$(dirname "$0")/../.. test_name=ci
# shellcheck source=harness/lib/prologue.sh
. "$harness/lib/prologue.sh"
make_scratch
mkdir -p "$scratch/.ci" "$scratch/harness/system" "$scratch/harness/fresh" "$scratch/harness/lib"
cp "$project/.ci/run" "$scratch/.ci/run"
cp "$project/harness/lib/atonce.sh" "$scratch/harness/lib/"
printf '#!/bin/sh\nexit 0\n' >"$scratch/harness/system/install-packages"
# The stand-in gives the sums $CI_SUMS, or for the machine $CI_OTHER,
# $CI_OTHER_SUMS, and then fails for the machine $CI_FAILS, as a machine
# may fail after its packages are made.
cat >"$scratch/harness/fresh/freshcheck" <<'FRESHCHECK'
#!/bin/sh
for word; do
	case $word in
	debian12 | debian12-image | debian13) host=$word; break ;;
	esac
done
if [ "$host" = "$CI_OTHER" ]; then
	printf '%s\n' "$CI_OTHER_SUMS" >"$FRESHCHECK_SUMS"
else
	printf '%s\n' "$CI_SUMS" >"$FRESHCHECK_SUMS"
fi
echo "the stand-in ran"
[ "$host" != "$CI_FAILS" ] || exit 3
FRESHCHECK
chmod +x "$scratch/.ci/run" "$scratch/harness/system/install-packages" "$scratch/harness/fresh/freshcheck"

# The table names these sums, read through eval.
# shellcheck disable=SC2034
sums="1111  checkout_1.1.0_amd64.deb
2222  checkout_1.1.0_amd64.buildinfo
3333  checkout_1.1.0_amd64.changes"
# shellcheck disable=SC2034
records="1111  checkout_1.1.0_amd64.deb
4444  checkout_1.1.0_amd64.buildinfo
5555  checkout_1.1.0_amd64.changes"
# shellcheck disable=SC2034
package="9999  checkout_1.1.0_amd64.deb
2222  checkout_1.1.0_amd64.buildinfo
3333  checkout_1.1.0_amd64.changes"
status=0
while IFS='|' read -r case fails other othersums expected; do
	eval "othersums=\${$othersums:-}"
	got=0
	CI_FAILS=$fails CI_OTHER=$other CI_SUMS=$sums CI_OTHER_SUMS=$othersums \
		"$scratch/.ci/run" >"$scratch/log" 2>&1 </dev/null || got=$?
	if { [ "$expected" = pass ] && [ "$got" -ne 0 ]; } || { [ "$expected" = fail ] && [ "$got" -eq 0 ]; }; then
		cat "$scratch/log" >&2
		echo "$test_name: $case: .ci/run ended with $got, where it must $expected" >&2
		status=1
	fi
	for host in debian12-image debian13; do
		grep -qx "$host: the stand-in ran" "$scratch/log" || {
			cat "$scratch/log" >&2
			echo "$test_name: $case: .ci/run did not show what the machine $host said" >&2
			status=1
		}
	done
done <<'CASES'
every machine passes with the same packages|||sums|pass
the whole suite's machine fails|debian12||sums|fail
a sample's machine fails|debian13||sums|fail
a machine's records of the build differ||debian12-image|records|pass
a machine's package differs||debian13|package|fail
a machine gives no sums||debian12-image|empty|fail
CASES
exit $status
