# The fuzz targets, each <name>.cpp with its corpus in corpus/<name>. Built
# with libFuzzer by tests/fuzz (QUORVEL_FUZZ) and as corpus replays by tests/.
set(QUORVEL_FUZZ_TARGETS line_splitter correct_address filter_lookup replace_all encoding
  dns_cache options command_options)
