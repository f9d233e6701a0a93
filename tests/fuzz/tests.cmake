# The harnesses here are libFuzzer programs, built only in the clang fuzz
# build (GLYPHED_FUZZ, see tests/fuzz/run-short); the GoogleTest build skips
# this folder.
