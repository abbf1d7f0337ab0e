// Holds the layer's place in the build until its first source file arrives.
