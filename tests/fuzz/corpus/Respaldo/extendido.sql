USE ventas;
INSERT INTO `clientes` VALUES (1,'a),(b'),(2,'O\'Neil'),(3,"x),(y"),(4,'it''s'),(5,'back\\');
INSERT INTO t VALUES (1),(2,'cut
