// Placeholder so an empty layer still forms a library.
namespace gl_empty_translation_unit {}
