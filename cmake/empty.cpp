// Placeholder translation unit for source folders that hold no code yet.
