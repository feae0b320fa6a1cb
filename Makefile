# The two commands that do everything on a fresh machine: `make run` and `make test`.
.PHONY: run test release sanitize bench clean

run: release
	./build/release/kelvara

release:
	cmake --preset release >/dev/null
	cmake --build --preset release

sanitize:
	cmake --preset sanitize >/dev/null
	cmake --build --preset sanitize

# The release suite runs every test, the slow ones too; the sanitizer suite leaves out
# the tests named Slow, which would take too long under the instrumented build.
test: release sanitize
	ctest --preset release
	ctest --preset sanitize

bench: release
	./build/release/kelvara bench
	./build/release/kelvara_bench

clean:
	rm -rf build
