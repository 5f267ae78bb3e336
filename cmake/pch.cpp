// The target that owns the precompiled header needs one source to compile it with.
