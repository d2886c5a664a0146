CREATE DATABASE IF NOT EXISTS `compras`;
INSERT IGNORE INTO compras.t (`a`,`b)`) VALUES (1,(2)),
(3,'\0\n;')
;
REPLACE t VALUE (9);insert into T values (7)INSERT INTO t VALUES (8);